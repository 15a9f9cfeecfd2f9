// Training evaluation: five questions built from a module's own definition, the grade out of 20,
// and the stored result per learner and module (best grade kept; dates and reference fixed the
// first time).

import type { ModuleDefinition } from "../../socle/registres/catalogue-types";

export const SEUIL_REUSSITE = 14;
export const POINTS_QUESTION = 4;
export const NOMBRE_QUESTIONS = 5;
export const MESSAGE_REPONSES_MANQUANTES = "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.";

export interface Question {
  id: "q1" | "q2" | "q3" | "q4" | "q5";
  enonce: string;
  options: readonly string[];
  /** Index of the right option. */
  correcte: number;
}

/** The label of the module's first required field, else of its first field, else "Référence". */
export function champRepere(module: ModuleDefinition): string {
  return (module.champs.find((c) => c.obligatoire === true) ?? module.champs[0])?.libelle || "Référence";
}

/** The five questions of a module, always in this order. */
export function questionsModule(module: ModuleDefinition): Question[] {
  return [
    {
      id: "q1",
      enonce: `Quel objet métier principal gère le module « ${module.nom} » ?`,
      options: [module.objetCentral, "Un compte cloud distant", "Un réglage d'imprimante système"],
      correcte: 0,
    },
    {
      id: "q2",
      enonce: `Lequel de ces champs appartient au formulaire du module « ${module.nom} » ?`,
      options: ["Clé API distante", champRepere(module), "Mot de passe serveur"],
      correcte: 1,
    },
    {
      id: "q3",
      enonce: "Quel document officiel ce module permet-il d'éditer ?",
      options: ["Aucun document", module.documents[0]?.nom || `Document ${module.nom} A4`, "Une page web externe"],
      correcte: 1,
    },
    {
      id: "q4",
      enonce: "Où sont enregistrées vos données saisies en mode formation ?",
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        "Sur un serveur externe sur Internet",
      ],
      correcte: 0,
    },
    {
      id: "q5",
      enonce: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        "Attendre une connexion Internet obligatoire",
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        "Supprimer la base locale avant chaque saisie",
      ],
      correcte: 1,
    },
  ];
}

export function titreQuestion(i: number, q: Question): string {
  return `Question ${i + 1}/${NOMBRE_QUESTIONS} — ${q.enonce}`;
}

export interface Correction {
  correct: number;
  note: number;
}

/** Right answers and grade; null while any question has no answer. */
export function corriger(questions: readonly Question[], reponses: readonly (number | null | undefined)[]): Correction | null {
  if (questions.some((_, i) => typeof reponses[i] !== "number")) return null;
  const correct = questions.filter((q, i) => reponses[i] === q.correcte).length;
  return { correct, note: correct * POINTS_QUESTION };
}

/** One row of the `formation` store. */
export interface ResultatFormation {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: "reussi" | "en_cours";
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

export function idResultat(apprenant: string, moduleId: string): string {
  return `${apprenant}::${moduleId}`;
}

/** "CERT-NDR-MODULE1-4577": module id in capitals and the last four digits of the time in ms. */
export function referenceCertificat(moduleId: string, ms: number): string {
  return `CERT-NDR-${moduleId.toUpperCase()}-${String(Math.trunc(ms)).slice(-4).padStart(4, "0")}`;
}

function texte(v: unknown): string | undefined {
  return typeof v === "string" && v !== "" ? v : undefined;
}

/** A stored row read defensively: a grade that is not a number counts as none. */
export function lireResultat(brut: unknown): ResultatFormation | null {
  if (!brut || typeof brut !== "object" || Array.isArray(brut)) return null;
  const r = brut as { [cle: string]: unknown };
  const note = typeof r.note === "number" && Number.isFinite(r.note) ? r.note : null;
  if (note === null) return null;
  const resultat: ResultatFormation = {
    id: String(r.id ?? ""),
    apprenant_id: String(r.apprenant_id ?? ""),
    module_id: String(r.module_id ?? ""),
    etat: note >= SEUIL_REUSSITE ? "reussi" : "en_cours",
    note,
    reference: texte(r.reference) ?? "",
  };
  const reussite = texte(r.date_reussite);
  const delivrance = texte(r.date_delivrance);
  if (reussite) resultat.date_reussite = reussite;
  if (delivrance) resultat.date_delivrance = delivrance;
  return resultat;
}

/**
 * The row after one attempt: the best grade so far; on reaching the pass mark the dates take
 * today unless already set; the reference keeps its first value.
 */
export function noterModule(
  precedent: ResultatFormation | null,
  apprenant: string,
  moduleId: string,
  note: number,
  aujourdhui: string,
  ms: number,
): ResultatFormation {
  const meilleure = Math.max(precedent?.note ?? 0, note);
  const r: ResultatFormation = {
    id: idResultat(apprenant, moduleId),
    apprenant_id: apprenant,
    module_id: moduleId,
    etat: meilleure >= SEUIL_REUSSITE ? "reussi" : "en_cours",
    note: meilleure,
    reference: precedent?.reference || referenceCertificat(moduleId, ms),
  };
  const reussite = precedent?.date_reussite ?? (meilleure >= SEUIL_REUSSITE ? aujourdhui : undefined);
  const delivrance = precedent?.date_delivrance ?? (meilleure >= SEUIL_REUSSITE ? aujourdhui : undefined);
  if (reussite) r.date_reussite = reussite;
  if (delivrance) r.date_delivrance = delivrance;
  return r;
}

export function estReussi(r: ResultatFormation | null | undefined): boolean {
  return !!r && r.note >= SEUIL_REUSSITE;
}

/** The outcome of this attempt (not of the stored best grade). */
export function messageEvaluation(module: ModuleDefinition, c: Correction): string {
  return c.note >= SEUIL_REUSSITE
    ? `Évaluation réussie pour « ${module.nom} » : ${c.note}/20 (${c.correct}/5 bonnes réponses). Certificat officiel débloqué !`
    : `Note obtenue : ${c.note}/20 (${c.correct}/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.`;
}

export type Badge = { texte: "Réussi" | "À reprendre" | "À commencer"; couleur: "vert" | "orange" };

export function badgeModule(r: ResultatFormation | null | undefined): Badge {
  if (!r) return { texte: "À commencer", couleur: "orange" };
  return estReussi(r) ? { texte: "Réussi", couleur: "vert" } : { texte: "À reprendre", couleur: "orange" };
}

export function ligneModule(module: ModuleDefinition, pratique: number, r: ResultatFormation | null | undefined): string {
  const note = r ? `${r.note}/20` : "À évaluer";
  return `Exercice guidé sur « ${module.objetCentral} » · Fiches d'entraînement créées : ${pratique} · Note : ${note}`;
}

export function ligneProgression(apprenant: string, reussis: number, total: number): string {
  return `Apprenant : ${apprenant} · Progression : ${reussis} module(s) réussi(s) sur ${total} (seuil de réussite : 14/20).`;
}
