import { describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { colonnesTableau } from "../../socle/registres/catalogue-regles";
import { genreColonne, largeurBadgeDeuxLignes, largeurEnteteDeuxLignes, largeurEnteteMesuree, largeursCles, largeursTable, repartirLargeurs } from "./largeurs-colonnes";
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

  describe("status badges", () => {
    const polices = { taille: 15, famille: "sans-serif" };
    const rdv = CATALOGUE.find((m) => m.id === "module4")!;
    const colonnes = colonnesTableau(rdv);
    const champs = colonnes.map((cle) => rdv.champs.find((c) => c.cle === cle));
    const genres = champs.map((c, i) => genreColonne(c, i === 0));
    const statut = genres.indexOf("statut");
    const lignes: Valeurs[] = [
      { id: "r1", [colonnes[0]]: "RDV-001", statut: "Contact urgence 24h/24" },
      { id: "r2", [colonnes[0]]: "RDV-002", statut: "Effectué — RAS" },
    ];
    const cles = largeursCles(lignes, { moduleId: rdv.id, colonnes, champs, genres, devise: "FCFA", polices });
    const table = (cadre: number) =>
      largeursTable({
        champs,
        genres,
        entetes: champs.map((c, i) => c?.libelle ?? colonnes[i]),
        largeursCles: cles.largeurs,
        largeursClesRepliees: cles.repliees,
        surplusPadding: colonnes.map(() => 0),
        debords: colonnes.map(() => 0),
        largeurBadge: 0,
        largeurCadre: cadre,
        peutEcrire: true,
        polices,
      });
    const total = (l: number[]) => l.reduce((s, x) => s + x, 0);
    const pleine = table(100_000);
    const auMinimum = total(table(0).largeurs);

    it("measures a badge wrapped between its words on its best two lines", () => {
      const gras = (t: string) => largeurTexte(t, { poids: 700, taille: 0.78 * 15, famille: "sans-serif" });
      // "Contact urgence" | "24h/24" or "Contact" | "urgence 24h/24", whichever is narrower; never on three lines.
      const deuxLignes = Math.min(Math.max(gras("Contact urgence"), gras("24h/24")), Math.max(gras("Contact"), gras("urgence 24h/24")));
      expect(largeurBadgeDeuxLignes("Contact urgence 24h/24", polices)).toBe(deuxLignes + 22);
      expect(largeurBadgeDeuxLignes("Reporté", polices)).toBe(gras("Reporté") + 22);
      expect(cles.repliees[statut]).toBeLessThan(cles.largeurs[statut]);
    });

    it.each([
      ["a wide frame keeps statuses on one line", 100_000, false],
      ["a frame where only wrapped statuses fit wraps them and fits", null, true],
      ["a frame too narrow even so wraps them and scrolls at the minimums", 300, true],
    ])("%s", (_cas, cadreDonne, replies) => {
      // The one-line minimums are one pixel too many for this frame; the wrapped ones fit.
      const uneLigne = total(table(auMinimum + (cles.largeurs[statut] - cles.repliees[statut]) - 1).largeurs);
      const cadre = cadreDonne ?? uneLigne - 1;
      const { largeurs, statutsReplies } = table(cadre);
      expect(statutsReplies).toBe(replies);
      if (!replies) expect(largeurs).toEqual(pleine.largeurs);
      else if (cadreDonne === null) expect(total(largeurs)).toBeLessThanOrEqual(cadre);
      else expect(total(largeurs)).toBe(auMinimum);
      expect(largeurs[1 + statut]).toBeGreaterThanOrEqual(cles.repliees[statut]);
    });
  });
});
