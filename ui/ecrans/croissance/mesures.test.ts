import { describe, expect, it } from "vitest";
import { EXEMPLES } from "../../socle/registres/exemples";
import { lmsAuJour, valeurAuZ } from "./oms";
import {
  formaterAgeMois,
  formaterValeur,
  formaterZ,
  indicationStatut,
  mesuresDuBebe,
  zScoresFormulaire,
  type StatutSuggere,
} from "./mesures";
import type { ProfilBebe } from "./profil";
import { TABLES_OMS as T } from "./tables-oms";

const LEA: ProfilBebe = { prenom: "Léa", naissance: "12/05/2026", sexe: "F" };

describe("measurements on the curves", () => {
  it("places the growth examples on the three curves, oldest first", () => {
    const enregistrements = EXEMPLES.module2.map((v, i) => ({ ...v, id: `ex-module2-${i + 1}`, est_formation: false }));
    const { points, horsPlage } = mesuresDuBebe([...enregistrements].reverse(), LEA, T);
    expect(horsPlage).toBe(0);
    expect(points.poids.map((p) => [p.code, p.jours, p.valeur])).toEqual([
      ["CRO-NDR-001", 0, 3.3],
      ["CRO-NDR-002", 95, 6.1],
      ["CRO-NDR-003", 190, 7.8],
    ]);
    expect(points.taille.map((p) => p.valeur)).toEqual([50, 61, 67.5]);
    expect(points.perimetre.map((p) => p.valeur)).toEqual([34.5, 40, 43]);
    expect(points.poids[1].ageMois).toBeCloseTo(95 / 30.4375, 10);
    // 3.3 kg at birth for a girl is just above the median (3.2322).
    expect(points.poids[0].z).toBeGreaterThan(0);
    expect(points.poids[0].z).toBeLessThan(0.3);
  });

  it("leaves out training records, empty values, and dates before birth or past 24 months", () => {
    const { points, horsPlage } = mesuresDuBebe(
      [
        { id: "a", code_mesure: "A", date_mesure: "12/06/2026", poids_kg: 4.5, taille_cm: "", perimetre_cranien_cm: 0, est_formation: false },
        { id: "b", code_mesure: "B", date_mesure: "12/07/2026", poids_kg: 5.2, taille_cm: 58, perimetre_cranien_cm: 38, est_formation: true },
        { id: "c", code_mesure: "C", date_mesure: "01/05/2026", poids_kg: 3.1 },
        { id: "d", code_mesure: "D", date_mesure: "12/06/2028", poids_kg: 12 },
        { id: "e", code_mesure: "E", date_mesure: "pas une date", taille_cm: 55 },
        { id: "f", code_mesure: "F", date_mesure: "12/08/2026", poids_kg: "5,9" },
      ],
      LEA,
      T,
    );
    expect(points.poids.map((p) => p.code)).toEqual(["A"]);
    expect(points.taille).toEqual([]);
    expect(points.perimetre).toEqual([]);
    // C (before birth), D (after 24 months), E (unreadable date); F's "5,9" is not a number in storage.
    expect(horsPlage).toBe(3);
  });
});

describe("texts", () => {
  it.each([
    [-1.25, "\u22121,3"],
    [-0.04, "0,0"],
    [0, "0,0"],
    [2.449, "2,4"],
    [3.05, "3,0"],
    [-3.2, "\u22123,2"],
  ])("writes the z-score %s as %s", (z, texte) => {
    expect(formaterZ(z)).toBe(texte);
  });

  it("writes ages in months with one decimal and values as typed", () => {
    expect(formaterAgeMois(0)).toBe("0,0");
    expect(formaterAgeMois(95)).toBe("3,1");
    expect(formaterAgeMois(365)).toBe("12,0");
    expect(formaterValeur(3.3)).toBe("3,3");
    expect(formaterValeur(67.5)).toBe("67,5");
    expect(formaterValeur(50)).toBe("50");
    expect(formaterValeur(0.1 + 0.2)).toBe("0,3");
  });
});

describe("status suggested by the z-scores", () => {
  it.each<[string, Parameters<typeof indicationStatut>[0], StatutSuggere, string, number]>([
    ["all within ±2", { poids: 0.4, taille: -1.1, perimetre: 1.9 }, "Courbe normale OMS", "perimetre", 1.9],
    ["exactly −2 for weight", { poids: -2 }, "Courbe normale OMS", "poids", -2],
    ["weight below −2", { poids: -2.4, taille: 0.5 }, "À surveiller (poids)", "poids", -2.4],
    ["weight below −2 beats a length above +2", { poids: -2.1, taille: 2.8 }, "À surveiller (poids)", "poids", -2.1],
    ["a head circumference above +3 beats a low weight", { poids: -2.5, perimetre: 3.2 }, "Avis pédiatre conseillé", "perimetre", 3.2],
    ["weight below −3", { poids: -3.4 }, "Avis pédiatre conseillé", "poids", -3.4],
    ["weight above +2", { poids: 2.3 }, "Avis pédiatre conseillé", "poids", 2.3],
    ["length below −2", { poids: 0, taille: -2.2 }, "Avis pédiatre conseillé", "taille", -2.2],
    ["the furthest of two beyond ±3", { taille: -3.1, perimetre: 3.6 }, "Avis pédiatre conseillé", "perimetre", 3.6],
    ["exactly 3", { taille: 3 }, "Avis pédiatre conseillé", "taille", 3],
    ["missing values ignored", { poids: null, taille: 1 }, "Courbe normale OMS", "taille", 1],
  ])("%s", (_nom, zs, statut, indicateur, z) => {
    const r = indicationStatut(zs);
    expect(r?.statut).toBe(statut);
    expect(r?.decisif).toEqual({ indicateur, z });
  });

  it("suggests nothing without any z-score", () => {
    expect(indicationStatut({})).toBeNull();
    expect(indicationStatut({ poids: null, taille: Number.NaN })).toBeNull();
  });

  it("computes the z-scores of a form once a value is typed and the profile is known", () => {
    const lms = lmsAuJour(T.poids.F, 95)!;
    const valeurs = { date_mesure: "15/08/2026", poids_kg: valeurAuZ(lms, -2.5), taille_cm: "", perimetre_cranien_cm: "" };
    const r = zScoresFormulaire(valeurs, LEA, T);
    expect(r.etat).toBe("ok");
    if (r.etat === "ok") {
      expect(r.zScores.poids).toBeCloseTo(-2.5, 8);
      expect(Object.keys(r.zScores)).toEqual(["poids"]);
      expect(indicationStatut(r.zScores)?.statut).toBe("À surveiller (poids)");
    }
    expect(zScoresFormulaire({ ...valeurs, poids_kg: "" }, LEA, T)).toEqual({ etat: "vide" });
    expect(zScoresFormulaire(valeurs, null, T)).toEqual({ etat: "sans-profil" });
    expect(zScoresFormulaire({ ...valeurs, date_mesure: "15/08/20" }, LEA, T)).toEqual({ etat: "date-invalide" });
    expect(zScoresFormulaire({ ...valeurs, date_mesure: "15/08/2029" }, LEA, T)).toEqual({ etat: "hors-plage" });
  });
});
