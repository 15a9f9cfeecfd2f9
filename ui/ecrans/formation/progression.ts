// Training progress in the database: results per learner in `formation`, and the practice records
// of each module table.

import type { ModuleDefinition } from "../../socle/registres/catalogue-types";
import { ecrireFormation, lireFormation, listerFormation, listerTable } from "../../socle/donnees/db";
import { dateDuJour, maintenantMs } from "../../socle/commun/formats";
import { corriger, idResultat, lireResultat, noterModule, type Correction, type Question, type ResultatFormation } from "./evaluation";
import { lignesPratique } from "./pratique";

/** The learner's results by module id. */
export async function lireProgression(apprenant: string): Promise<Map<string, ResultatFormation>> {
  const resultats = new Map<string, ResultatFormation>();
  for (const brut of await listerFormation()) {
    const r = lireResultat(brut);
    if (r && r.apprenant_id === apprenant) resultats.set(r.module_id, r);
  }
  return resultats;
}

/** Practice records of each module, by module id. */
export async function compterPratique(modules: readonly ModuleDefinition[]): Promise<Map<string, number>> {
  const comptes = new Map<string, number>();
  for (const m of modules) comptes.set(m.id, lignesPratique(await listerTable(m.table)).length);
  return comptes;
}

export interface ResultatTentative {
  correction: Correction;
  resultat: ResultatFormation;
}

/** Grades one complete set of answers and stores the updated row; null (nothing stored) when an answer is missing. */
export async function enregistrerTentative(
  apprenant: string,
  module: ModuleDefinition,
  questions: readonly Question[],
  reponses: readonly (number | null | undefined)[],
): Promise<ResultatTentative | null> {
  const correction = corriger(questions, reponses);
  if (!correction) return null;
  const precedent = lireResultat(await lireFormation(idResultat(apprenant, module.id)));
  const resultat = noterModule(precedent, apprenant, module.id, correction.note, dateDuJour(), maintenantMs());
  await ecrireFormation({ ...resultat });
  return { correction, resultat };
}
