import { describe, expect, it } from "vitest";
import { largeurEnteteDeuxLignes, largeurEnteteMesuree, repartirLargeurs } from "./largeurs-colonnes";
import { largeurTexte } from "./mesure-texte";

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

  it("measures a header in the table's bold font, sharing its words out on the lines allowed", () => {
    const polices = { taille: 15, famille: "sans-serif" };
    const gras = (t: string) => largeurTexte(t, { poids: 700, taille: 13.5, famille: "sans-serif" });
    const entete = "Vaccin (Calendrier PEV) [A-Z]";
    // Two lines: "Vaccin (Calendrier" | "PEV) [A-Z]"; three: "Vaccin" | "(Calendrier" | "PEV) [A-Z]".
    expect(largeurEnteteMesuree(entete, 2, polices)).toBe(Math.ceil(gras("Vaccin (Calendrier")) + 18);
    expect(largeurEnteteMesuree(entete, 3, polices)).toBe(Math.ceil(Math.max(gras("(Calendrier"), gras("PEV) [A-Z]"))) + 18);
    // Never narrower than its longest word, whatever the lines allowed.
    expect(largeurEnteteMesuree("Consultation pédiatre", 5, polices)).toBe(Math.ceil(gras("Consultation")) + 18);
  });
});
