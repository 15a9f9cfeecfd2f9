import { describe, expect, it } from "vitest";
import { largeurEnteteDeuxLignes, repartirLargeurs } from "./largeurs-colonnes";

describe("list column widths", () => {
  const preferees = [200, 120, 280];
  const minimales = [150, 100, 130];
  it.each([
    ["no frame measured yet: preferred widths", null, [200, 120, 280]],
    ["wide frame: preferred widths, the table stretches", 1000, [200, 120, 280]],
    ["frame exactly as wide as the preferred widths", 640, [200, 120, 280]],
    ["frame narrower: each column gives up the same share of its slack", 40 + 490, [175, 110, 205]],
    ["frame at the minimums", 40 + 380, [150, 100, 130]],
    ["phone frame: minimums, the frame scrolls", 300, [150, 100, 130]],
  ])("%s", (_cas, cadre, attendu) => {
    const largeurs = repartirLargeurs(preferees, minimales, 40, cadre);
    expect(largeurs).toEqual(attendu);
    if (cadre !== null && cadre - 40 >= 380 && cadre - 40 <= 600) {
      // Shared out, never wider than the frame and at most one pixel a column short of it.
      const total = largeurs.reduce((s, l) => s + l, 0) + 40;
      expect(total).toBeLessThanOrEqual(cadre);
      expect(total).toBeGreaterThanOrEqual(cadre - largeurs.length);
    }
  });

  it("sizes a header for two lines at most, splitting on the best word and keeping the sort mark whole", () => {
    // "Vaccin (Calendrier" | "PEV) [A-Z]": 18 characters on the longer line.
    expect(largeurEnteteDeuxLignes("Vaccin (Calendrier PEV) [A-Z]")).toBe(18 * 8 + 18);
    // "Prochain" | "rappel": the longer word sets the width.
    expect(largeurEnteteDeuxLignes("Prochain rappel")).toBe(8 * 8 + 18);
    // A single word stays on one line.
    expect(largeurEnteteDeuxLignes("Tolérance")).toBe(9 * 8 + 18);
    // "Montant" | "[Z-A]": the mark may take the second line on its own.
    expect(largeurEnteteDeuxLignes("Montant [Z-A]")).toBe(7 * 8 + 18);
  });
});
