import { describe, expect, it, vi } from "vitest";
import { lireTexteBorne } from "./fichier-importe";

describe("picked files to read back", () => {
  it.each([
    ["empty", 0, "texte"],
    ["exactly 512 MiB", 512 * 1024 * 1024, "texte"],
    ["one byte over 512 MiB", 512 * 1024 * 1024 + 1, null],
    ["4 GiB", 4 * 1024 ** 3, null],
    ["of an unknown size", Number.NaN, null],
  ])("a file %s is %s", async (_n, size, attendu) => {
    const text = vi.fn(async () => "texte");
    expect(await lireTexteBorne({ size, text })).toBe(attendu);
    // A refused file is never read.
    expect(text).toHaveBeenCalledTimes(attendu === null ? 0 : 1);
  });
});
