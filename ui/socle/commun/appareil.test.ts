import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { CLE_SOURCE_APPAREIL, identifiantAppareil, identifiantCourtDepuisSource } from "./appareil";

function memoire(initial: Record<string, string> = {}) {
  const donnees = new Map(Object.entries(initial));
  return {
    donnees,
    getItem: (cle: string) => donnees.get(cle) ?? null,
    setItem: (cle: string, valeur: string) => void donnees.set(cle, valeur),
  };
}

describe("device short identifier", () => {
  it("is NDR- and the first 8 upper-case digits of SHA-256(source|package)", () => {
    for (const source of ["APP-1234", "MACHINE-ABC", "é|x"]) {
      const attendu = createHash("sha256").update(`${source}|com.kalixo.nidora`, "utf8").digest("hex").slice(0, 8).toUpperCase();
      expect(identifiantCourtDepuisSource(source)).toBe(`NDR-${attendu}`);
    }
  });

  it("prefers the machine identifier, else keeps one generated source in storage", () => {
    const stockage = memoire();
    expect(identifiantAppareil("MACHINE-ABC", stockage)).toBe(identifiantCourtDepuisSource("MACHINE-ABC"));
    expect(stockage.donnees.size).toBe(0);
    const premier = identifiantAppareil(null, stockage);
    const source = stockage.donnees.get(CLE_SOURCE_APPAREIL);
    expect(source).toMatch(/^APP-[0-9a-f-]{36}$/);
    expect(premier).toBe(identifiantCourtDepuisSource(source!));
    expect(identifiantAppareil(undefined, stockage)).toBe(premier);
    expect(identifiantAppareil(null, memoire({ [CLE_SOURCE_APPAREIL]: "APP-fixe" }))).toBe(identifiantCourtDepuisSource("APP-fixe"));
  });

  it("stays stable for the page when storage fails", () => {
    const casse = {
      getItem: () => {
        throw new Error("refusé");
      },
      setItem: () => {
        throw new Error("refusé");
      },
    };
    const a = identifiantAppareil(null, casse);
    expect(a).toMatch(/^NDR-[0-9A-F]{8}$/);
    expect(identifiantAppareil(null, casse)).toBe(a);
    expect(identifiantAppareil(null, null)).toBe(a);
  });
});
