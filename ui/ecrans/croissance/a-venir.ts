// What is due next, for the home screen: vaccination boosters and confirmed paediatric visits.

import type { Valeurs } from "../../socle/registres/catalogue-types";
import { dateDuJour } from "../../socle/commun/formats";
import { numeroJour } from "./oms";

export const FENETRE_RAPPEL_JOURS = 30;
export const FENETRE_RDV_JOURS = 14;
export const MAX_A_VENIR = 5;
export const STATUT_RDV_CONFIRME = "Rendez-vous confirmé";

export interface EntreeAVenir {
  moduleId: "module1" | "module4";
  id: string;
  /** The record's code ("VAC-…", "RDV-…"). */
  code: string;
  /** The due date, "JJ/MM/AAAA". */
  date: string;
  /** What is due: the vaccine of a booster, the practitioner of a visit. */
  libelle: string;
  enRetard: boolean;
  /** A contact of the baby's vaccination calendar (opens the calendar, not a record). */
  calendrier?: boolean;
}

function texte(v: unknown): string {
  return v === undefined || v === null ? "" : String(v).trim();
}

const reel = (e: Valeurs) => e.est_formation !== true;

/**
 * Due entries, oldest date first, at most five:
 * - a vaccination's "Prochain rappel" that is past or within 30 days, unless another vaccination is
 *   dated on or after it (the booster was given); a booster not after the record's own injection
 *   date is no booster;
 * - a visit with status "Rendez-vous confirmé" dated today or within 14 days.
 * Training records count neither as entries nor as given doses. `contacts`, when given (the baby's
 * calendar entries, once a date of birth is set), replace the booster entries.
 */
export function selectionnerAVenir(
  vaccinations: readonly Valeurs[],
  visites: readonly Valeurs[],
  aujourdhui: string = dateDuJour(),
  max: number = MAX_A_VENIR,
  contacts: readonly EntreeAVenir[] | null = null,
): EntreeAVenir[] {
  const jour = numeroJour(aujourdhui);
  if (jour === null) return [];
  // Records of two years share a few hundred dates: each is read once.
  const jours = new Map<unknown, number | null>();
  const numero = (date: unknown): number | null => {
    let n = jours.get(date);
    if (n === undefined) jours.set(date, (n = numeroJour(date)));
    return n;
  };
  const entrees: Array<EntreeAVenir & { numero: number; rang: number }> = [];

  // The latest injection day, and the latest among the other ids than its own: "another
  // vaccination dated on or after the booster" is then one comparison per record.
  let derniere: { id: string; jour: number } | null = null;
  let derniereAutre: number | null = null;
  const doses = (contacts ? [] : vaccinations).filter(reel).map((v) => ({ id: texte(v.id), jour: numero(v.date_injection) }));
  for (const d of doses) {
    if (d.jour !== null && (derniere === null || d.jour > derniere.jour)) derniere = { id: d.id, jour: d.jour };
  }
  for (const d of doses) {
    if (d.jour !== null && d.id !== derniere?.id && (derniereAutre === null || d.jour > derniereAutre)) derniereAutre = d.jour;
  }
  const doseApres = (id: string, rappel: number): boolean => {
    const plusTardive = derniere !== null && derniere.id !== id ? derniere.jour : derniereAutre;
    return plusTardive !== null && plusTardive >= rappel;
  };
  for (const c of contacts ?? []) {
    const n = numero(c.date);
    if (n !== null) entrees.push({ ...c, numero: n, rang: 0 });
  }
  for (const v of contacts ? [] : vaccinations) {
    if (!reel(v)) continue;
    const rappel = numero(v.date_rappel);
    if (rappel === null || rappel > jour + FENETRE_RAPPEL_JOURS) continue;
    const injection = numero(v.date_injection);
    if (injection !== null && rappel <= injection) continue;
    const id = texte(v.id);
    if (doseApres(id, rappel)) continue;
    entrees.push({
      moduleId: "module1",
      id,
      code: texte(v.code_vaccin),
      date: texte(v.date_rappel),
      libelle: texte(v.nom_vaccin),
      enRetard: rappel < jour,
      numero: rappel,
      rang: 0,
    });
  }

  for (const r of visites) {
    if (!reel(r) || r.statut !== STATUT_RDV_CONFIRME) continue;
    const rdv = numero(r.date_rdv);
    if (rdv === null || rdv < jour || rdv > jour + FENETRE_RDV_JOURS) continue;
    entrees.push({
      moduleId: "module4",
      id: texte(r.id),
      code: texte(r.code_rdv),
      date: texte(r.date_rdv),
      libelle: [texte(r.type_consultation), texte(r.nom_praticien)].filter(Boolean).join(" · "),
      enRetard: false,
      numero: rdv,
      rang: 1,
    });
  }

  entrees.sort((a, b) => a.numero - b.numero || a.rang - b.rang || a.code.localeCompare(b.code));
  return entrees.slice(0, Math.max(0, max)).map(({ numero: _n, rang: _r, ...e }) => e);
}
