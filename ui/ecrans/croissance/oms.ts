// WHO Child Growth Standards: LMS values by age, z-scores, percentile values and the baby's age.
// The tables themselves load on first use (chargeur-oms.ts); every function here takes them as an
// argument.

import { verifierDateComplete } from "../../socle/formulaire/saisie-date";

export type Sexe = "F" | "M";
export type Indicateur = "poids" | "taille" | "perimetre";

export const INDICATEURS: readonly Indicateur[] = ["poids", "taille", "perimetre"];

/** Days in a month of the standards (365.25 / 12). */
export const JOURS_PAR_MOIS = 30.4375;
/** The charts cover 0 to 24 months. */
export const AGE_MAX_MOIS = 24;
export const AGE_MAX_JOURS = AGE_MAX_MOIS * JOURS_PAR_MOIS;

export interface Lms {
  L: number;
  M: number;
  S: number;
}

/** One row of an LMS table: the age in days and its L, M and S. */
export interface PointLms extends Lms {
  jours: number;
}

/** Rows in increasing age order. */
export type TableLms = readonly PointLms[];

export type TablesOms = { readonly [i in Indicateur]: { readonly [s in Sexe]: TableLms } };

/** The percentile curves drawn on the charts, with their z-scores. */
export const PERCENTILES = [
  { nom: "P3", z: -1.880794 },
  { nom: "P15", z: -1.036433 },
  { nom: "P50", z: 0 },
  { nom: "P85", z: 1.036433 },
  { nom: "P97", z: 1.880794 },
] as const;

/** The last row also serves the day after it: 24 months is 730.5 days, a second birthday 730 or 731. */
const MARGE_FIN_JOURS = 1;

/**
 * L, M and S at an age in days, interpolated linearly between the two rows around it; null outside
 * the table (before birth or more than a day beyond its last row).
 */
export function lmsAuJour(table: TableLms, jours: number): Lms | null {
  if (!Number.isFinite(jours) || table.length === 0) return null;
  if (jours < table[0].jours || jours > table[table.length - 1].jours + MARGE_FIN_JOURS) return null;
  let bas = 0;
  let haut = table.length - 1;
  // Binary search for the last row at or before `jours`.
  while (haut - bas > 1) {
    const milieu = (bas + haut) >> 1;
    if (table[milieu].jours <= jours) bas = milieu;
    else haut = milieu;
  }
  const a = table[bas];
  const b = table[haut];
  if (jours <= a.jours || b.jours === a.jours) return { L: a.L, M: a.M, S: a.S };
  if (jours >= b.jours) return { L: b.L, M: b.M, S: b.S };
  const t = (jours - a.jours) / (b.jours - a.jours);
  return { L: a.L + t * (b.L - a.L), M: a.M + t * (b.M - a.M), S: a.S + t * (b.S - a.S) };
}

/** The measurement at a z-score: M(1 + LSz)^(1/L), or M·e^(Sz) when L is 0. */
export function valeurAuZ({ L, M, S }: Lms, z: number): number {
  if (Math.abs(L) < 1e-9) return M * Math.exp(S * z);
  return M * Math.pow(1 + L * S * z, 1 / L);
}

/**
 * The z-score of a measurement: ((y/M)^L − 1) / (LS), or ln(y/M)/S when L is 0. With `restreint`
 * (weight), beyond ±3 the distance past the ±3 SD value is counted in units of the gap between
 * the 2 and 3 SD values, as the WHO standards prescribe for skewed indicators.
 */
export function zScoreLms(valeur: number, lms: Lms, restreint: boolean): number {
  const { L, M, S } = lms;
  const z = Math.abs(L) < 1e-9 ? Math.log(valeur / M) / S : (Math.pow(valeur / M, L) - 1) / (L * S);
  if (!restreint || Math.abs(z) <= 3) return z;
  if (z > 3) {
    const sd3 = valeurAuZ(lms, 3);
    return 3 + (valeur - sd3) / (sd3 - valeurAuZ(lms, 2));
  }
  const sd3n = valeurAuZ(lms, -3);
  return -3 + (valeur - sd3n) / (valeurAuZ(lms, -2) - sd3n);
}

/** Weight is skewed: its z-scores beyond ±3 use the restricted rule. */
export function estRestreint(indicateur: Indicateur): boolean {
  return indicateur === "poids";
}

/** The z-score of a measurement at an age in days; null without a positive value or outside 0–24 months. */
export function zScore(tables: TablesOms, indicateur: Indicateur, sexe: Sexe, jours: number, valeur: number): number | null {
  if (!Number.isFinite(valeur) || valeur <= 0) return null;
  const lms = lmsAuJour(tables[indicateur][sexe], jours);
  if (!lms) return null;
  const z = zScoreLms(valeur, lms, estRestreint(indicateur));
  return Number.isFinite(z) ? z : null;
}

// ---------------------------------------------------------------- age

/** Days since 1970-01-01 of a valid "JJ/MM/AAAA" date (calendar checked), else null. */
export function numeroJour(date: unknown): number | null {
  if (typeof date !== "string") return null;
  const r = verifierDateComplete(date);
  if (!r.ok) return null;
  const [a, m, j] = r.iso.split("-").map(Number);
  return Date.UTC(a, m - 1, j) / 86_400_000;
}

/** Whole days from the date of birth to a date (negative before birth); null when either date is invalid. */
export function joursDepuisNaissance(naissance: unknown, date: unknown): number | null {
  const n = numeroJour(naissance);
  const d = numeroJour(date);
  return n === null || d === null ? null : d - n;
}

/** Age in months of the standards: days ÷ 30.4375. */
export function ageEnMois(jours: number): number {
  return jours / JOURS_PAR_MOIS;
}

function joursDansMois(annee: number, mois: number): number {
  return new Date(Date.UTC(annee, mois, 0)).getUTCDate();
}

/**
 * Completed calendar months from the date of birth to a date: a month is complete on the same day
 * number, or on the month's last day when it is shorter (born 31/01, one month on 29/02 of a leap
 * year or 28/02 otherwise). Null for invalid dates or a date before birth.
 */
export function moisRevolus(naissance: unknown, date: unknown): number | null {
  const n = typeof naissance === "string" ? verifierDateComplete(naissance) : null;
  const d = typeof date === "string" ? verifierDateComplete(date) : null;
  if (!n?.ok || !d?.ok) return null;
  const [an, mn, jn] = n.iso.split("-").map(Number);
  const [ad, md, jd] = d.iso.split("-").map(Number);
  if (d.iso < n.iso) return null;
  let mois = (ad - an) * 12 + (md - mn);
  if (jd < Math.min(jn, joursDansMois(ad, md))) mois -= 1;
  return Math.max(0, mois);
}
