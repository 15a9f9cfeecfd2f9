import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { ModuleDefinition } from "../../socle/registres/catalogue-types";
import { listerFormation, supprimerBase } from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import { badgeModule, champRepere, corriger, ligneModule, lireResultat, questionsModule, titreQuestion } from "./evaluation";
import { enregistrerTentative, lireProgression } from "./progression";
import { lignesVisibles, tablesSansPratique } from "./pratique";

const M1 = CATALOGUE[0];

/** Answers with exactly `n` right ones (the first n questions right, the others wrong). */
function reponses(n: number): number[] {
  return questionsModule(M1).map((q, i) => (i < n ? q.correcte : (q.correcte + 1) % 3));
}

let maintenant = 0;
beforeEach(async () => {
  await supprimerBase();
  // 18/11/2026 10:00:04.577 local time: the epoch milliseconds end in 4577.
  maintenant = new Date(2026, 10, 18, 10, 0, 4, 577).getTime();
  definirHorloge(() => maintenant);
});
afterEach(() => definirHorloge());

describe("questions", () => {
  it("are built from the module's definition, in order, with the right answer marked", () => {
    const q = questionsModule(M1);
    expect(q.map((x) => [x.id, x.options[x.correcte]])).toEqual([
      ["q1", "Vaccination"],
      ["q2", "Code dose"],
      ["q3", "Carnet récapitulatif officiel des vaccinations du nourrisson (0–24 mois) A4"],
      ["q4", "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles"],
      ["q5", "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application"],
    ]);
    expect(titreQuestion(0, q[0])).toBe(`Question 1/5 — Quel objet métier principal gère le module « ${M1.nom} » ?`);
    expect(q[1].options).toEqual(["Clé API distante", "Code dose", "Mot de passe serveur"]);
  });

  it("question 2 uses the first required field, else the first field, else « Référence »; question 3 a default document", () => {
    const base: ModuleDefinition = { ...M1, nom: "Essai", documents: [] };
    const champs = (...o: boolean[]) => o.map((obligatoire, i) => ({ cle: `c${i}`, libelle: `Champ ${i}`, type: "texte" as const, obligatoire }));
    expect(champRepere({ ...base, champs: champs(false, true, true) })).toBe("Champ 1");
    expect(champRepere({ ...base, champs: champs(false, false) })).toBe("Champ 0");
    expect(champRepere({ ...base, champs: [] })).toBe("Référence");
    const q = questionsModule({ ...base, champs: champs(false, false) });
    expect(q[1].options[1]).toBe("Champ 0");
    expect(q[2].options[1]).toBe("Document Essai A4");
  });
});

describe("grading and storage", () => {
  it("3 right → 12/20; later 20/20 stores 20 and today's dates; later 8/20 leaves 20 and the reference", async () => {
    const q = questionsModule(M1);
    const t1 = await enregistrerTentative("Grace Ilunga", M1, q, reponses(3));
    expect(t1!.correction).toEqual({ correct: 3, note: 12 });
    const premiere = (await listerFormation())[0];
    expect(premiere).toEqual({
      id: "Grace Ilunga::module1",
      apprenant_id: "Grace Ilunga",
      module_id: "module1",
      etat: "en_cours",
      note: 12,
      reference: "CERT-NDR-MODULE1-4577",
    });

    maintenant += 86_400_000 + 1111; // the next day, other last digits
    const t2 = await enregistrerTentative("Grace Ilunga", M1, q, reponses(5));
    expect(t2!.correction).toEqual({ correct: 5, note: 20 });
    expect(await listerFormation()).toEqual([
      { ...premiere, etat: "reussi", note: 20, date_reussite: "19/11/2026", date_delivrance: "19/11/2026" },
    ]);

    maintenant += 86_400_000;
    const t3 = await enregistrerTentative("Grace Ilunga", M1, q, reponses(2));
    expect(t3!.correction).toEqual({ correct: 2, note: 8 });
    expect(await listerFormation()).toEqual([
      { ...premiere, etat: "reussi", note: 20, date_reussite: "19/11/2026", date_delivrance: "19/11/2026" },
    ]);
  });

  it.each([
    [0, 0, "en_cours"],
    [3, 12, "en_cours"],
    [4, 16, "reussi"],
    [5, 20, "reussi"],
  ])("%i right answers give %i/20 (%s)", async (n, note, etat) => {
    const r = await enregistrerTentative("Awa", M1, questionsModule(M1), reponses(n));
    expect(r!.resultat).toMatchObject({ note, etat });
    expect("date_reussite" in r!.resultat).toBe(note >= 14);
  });

  it("stores nothing while an answer is missing", async () => {
    const q = questionsModule(M1);
    const r = reponses(5);
    expect(corriger(q, [r[0], r[1], null, r[3], r[4]])).toBeNull();
    expect(await enregistrerTentative("Awa", M1, q, r.slice(0, 4))).toBeNull();
    expect(await listerFormation()).toEqual([]);
  });

  it("progress is per learner; a stored grade that is not a number counts as never graded", async () => {
    await enregistrerTentative("Awa", M1, questionsModule(M1), reponses(5));
    await enregistrerTentative("Grace", CATALOGUE[1], questionsModule(CATALOGUE[1]), reponses(1));
    expect([...(await lireProgression("Awa")).keys()]).toEqual(["module1"]);
    expect(lireResultat({ id: "x", note: "20" })).toBeNull();
    expect(badgeModule(null)).toEqual({ texte: "À commencer", couleur: "orange" });
    expect(badgeModule(lireResultat({ note: 12 }))).toEqual({ texte: "À reprendre", couleur: "orange" });
    expect(badgeModule(lireResultat({ note: 14 }))).toEqual({ texte: "Réussi", couleur: "vert" });
    expect(ligneModule(M1, 2, null)).toBe("Exercice guidé sur « Vaccination » · Fiches d'entraînement créées : 2 · Note : À évaluer");
  });
});

describe("practice records", () => {
  const lignes = [{ id: "a" }, { id: "b", est_formation: true }, { id: "c", est_formation: false }, { id: "d", est_formation: "true" }];

  it("are listed only in training mode, and never in what snapshots and packages carry", () => {
    expect(lignesVisibles(lignes, true).map((l) => l.id)).toEqual(["b"]);
    expect(lignesVisibles(lignes, false).map((l) => l.id)).toEqual(["a", "c", "d"]);
    expect(tablesSansPratique({ vaccinations_bebe: lignes, budget_depenses_bebe: [] })).toEqual({
      vaccinations_bebe: [{ id: "a" }, { id: "c", est_formation: false }, { id: "d", est_formation: "true" }],
      budget_depenses_bebe: [],
    });
  });
});
