import { pbkdf2Sync } from "node:crypto";
import { describe, expect, it, vi } from "vitest";
import { genererSel, hacherSecret, hexVersOctets } from "./secret";

describe("secret hash", () => {
  it("matches PBKDF2-HMAC-SHA-256 with 600 000 iterations over the UTF-8 secret", async () => {
    const sel = "00112233445566778899aabbccddeeff";
    for (const secret of ["123456", "Mot de passe é ", ""]) {
      const attendu = pbkdf2Sync(Buffer.from(secret, "utf8"), Buffer.from(sel, "hex"), 600_000, 32, "sha256").toString("hex");
      expect(await hacherSecret(secret, sel)).toBe(attendu);
    }
  });

  it("gives the same digits without Web Crypto (plain HTTP pages)", async () => {
    const sel = genererSel();
    const attendu = await hacherSecret("654321", sel, 1000);
    vi.stubGlobal("crypto", { getRandomValues: globalThis.crypto.getRandomValues.bind(globalThis.crypto) });
    try {
      expect(await hacherSecret("654321", sel, 1000)).toBe(attendu);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("makes random 16-byte salts and refuses malformed ones", async () => {
    const a = genererSel();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(genererSel()).not.toBe(a);
    expect(genererSel(4)).toMatch(/^[0-9a-f]{8}$/);
    expect(Array.from(hexVersOctets("00ff10"))).toEqual([0, 255, 16]);
    for (const mauvais of ["abc", "zz", "0x12"]) await expect(hacherSecret("1", mauvais, 1)).rejects.toThrow("Sel du compte illisible.");
  });
});
