import { describe, expect, it } from "vitest";
import { fractionsCourtes, installerCouleursCourtes } from "./couleurs-courtes";

// The writer's colour method as it behaves today: hexadecimal to exact fractions, names and arrays.
function normaliserOrigine(couleur: unknown): unknown {
  if (typeof couleur === "string" && /^#[0-9a-f]{6}$/i.test(couleur)) {
    const n = parseInt(couleur.slice(1), 16);
    return [n >> 16, (n >> 8) & 255, n & 255].map((o) => o / 255);
  }
  if (couleur === "black") return [0, 0, 0];
  if (couleur === "skyblue") return [135, 206, 235].map((o) => o / 255);
  if (Array.isArray(couleur)) return couleur.map((o: number) => o / 255);
  return null;
}

/** A document whose class chain owns `_normalizeColor` two levels up, as the writer's does. */
function documentFactice(normaliser: ((c: unknown) => unknown) | undefined) {
  class Base {}
  if (normaliser) Object.defineProperty(Base.prototype, "_normalizeColor", { value: normaliser, writable: true, configurable: true });
  class Document extends Base {}
  return { document: new Document() as { _normalizeColor?: (c: unknown) => unknown }, base: Base.prototype as { _normalizeColor?: (c: unknown) => unknown } };
}

describe("shorter colour operands", () => {
  it.each([
    ["#111318", [0.067, 0.075, 0.094]],
    ["#1D3F91", [0.114, 0.247, 0.569]],
    ["#f8fafc", [0.973, 0.98, 0.988]],
    ["#FFFFFF", [1, 1, 1]],
    ["#000000", [0, 0, 0]],
  ] as const)("%s gives %j", (hex, attendu) => {
    expect(fractionsCourtes(hex)).toEqual(attendu);
  });

  it.each(["#FFF", "black", "#12345G", "#1234567", "", "111318"])("%j is not a six-digit colour", (texte) => {
    expect(fractionsCourtes(texte)).toBeNull();
  });

  it("every 8-bit level comes back unchanged from its rounded fraction", () => {
    for (let octet = 0; octet < 256; octet++) {
      const hex = `#${octet.toString(16).padStart(2, "0").repeat(3)}`;
      const [r, v, b] = fractionsCourtes(hex)!;
      expect([r, v, b].map((f) => Math.round(f * 255)), hex).toEqual([octet, octet, octet]);
      // at most three decimals once printed
      expect(String(r)).toMatch(/^(0|1)(\.\d{1,3})?$/);
    }
  });

  it("installs once on the owning prototype; names, arrays and short forms go to the writer unchanged", () => {
    const { document, base } = documentFactice(normaliserOrigine);
    expect(installerCouleursCourtes(document)).toBe(true);
    const installe = base._normalizeColor;
    expect(installerCouleursCourtes(document)).toBe(true);
    expect(base._normalizeColor).toBe(installe);
    expect(document._normalizeColor!("#111318")).toEqual([0.067, 0.075, 0.094]);
    expect(document._normalizeColor!("black")).toEqual([0, 0, 0]);
    // a seven-letter name has the length of a hexadecimal colour
    expect(document._normalizeColor!("skyblue")).toEqual([135 / 255, 206 / 255, 235 / 255]);
    expect(document._normalizeColor!([255, 0, 51])).toEqual([1, 0, 0.2]);
    expect(document._normalizeColor!("#GGGGGG")).toBeNull();
    // the caller may change what it receives without touching the next answer
    const premier = document._normalizeColor!("#111318") as number[];
    premier[0] = 9;
    expect(document._normalizeColor!("#111318")).toEqual([0.067, 0.075, 0.094]);
  });

  it("leaves a writer that does not match alone", () => {
    expect(installerCouleursCourtes(documentFactice(undefined).document)).toBe(false);
    // a method answering something else than exact fractions of 255 (e.g. 0–100 values)
    const autre = (c: unknown) => (typeof c === "string" ? [11, 25, 57] : null);
    const { document, base } = documentFactice(autre);
    expect(installerCouleursCourtes(document)).toBe(false);
    expect(base._normalizeColor).toBe(autre);
  });
});
