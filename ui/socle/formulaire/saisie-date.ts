// Day-first date entry: the typing mask, the partial check after every keystroke, the full check,
// segment selection and the month grid of the calendar popover.

import { dateJJMMAAAA } from "../commun/formats";

export const MESSAGE_DATE_OBLIGATOIRE = "La date est obligatoire (format JJ/MM/AAAA).";
export const MESSAGE_JOUR = "Le jour doit être compris entre 01 et 31.";
export const MESSAGE_MOIS = "Le mois doit être compris entre 01 et 12.";
export const MESSAGE_FORMAT = "Format attendu : JJ/MM/AAAA (ex. 20/11/2026).";
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";

export const ANNEE_CALENDRIER_MIN = 1920;
export const ANNEE_CALENDRIER_MAX = 2050;

export const MOIS = ["Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre", "Octobre", "Novembre", "Décembre"] as const;
export const JOURS_SEMAINE = ["Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"] as const;

/** The text a date box holds after a change: ISO pasted dates turn day-first, digits get slashes. */
export function masquerDate(saisie: string): string {
  const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(saisie.trim());
  if (iso) return `${iso[3]}/${iso[2]}/${iso[1]}`;
  const chiffres = saisie.replace(/\D/g, "").slice(0, 8);
  if (chiffres.length <= 2) return chiffres;
  if (chiffres.length <= 4) return `${chiffres.slice(0, 2)}/${chiffres.slice(2)}`;
  return `${chiffres.slice(0, 2)}/${chiffres.slice(2, 4)}/${chiffres.slice(4)}`;
}

export type ResultatDate = { ok: true; iso: string } | { ok: false; message: string };

/** The full check of a "JJ/MM/AAAA" text. */
export function verifierDateComplete(texte: string): ResultatDate {
  const t = texte.trim();
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  if (!m) return { ok: false, message: MESSAGE_FORMAT };
  const jour = Number(m[1]);
  const mois = Number(m[2]);
  const annee = Number(m[3]);
  if (mois < 1 || mois > 12) return { ok: false, message: MESSAGE_MOIS };
  if (annee < 1900 || annee > 2100) return { ok: false, message: MESSAGE_ANNEE };
  if (jour < 1 || jour > joursDansMoisExact(annee, mois)) return { ok: false, message: `La date ${t} n'existe pas dans le calendrier.` };
  return { ok: true, iso: `${m[3]}-${m[2]}-${m[1]}` };
}

/** The check run after every change: the error to show, or "" for none. */
export function verifierDatePartielle(texte: string, obligatoire: boolean): string {
  const t = texte.trim();
  if (!t) return obligatoire ? MESSAGE_DATE_OBLIGATOIRE : "";
  const chiffres = t.replace(/\D/g, "");
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return MESSAGE_JOUR;
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return MESSAGE_MOIS;
  }
  if (texte.length === 10) {
    const r = verifierDateComplete(texte);
    return r.ok ? "" : r.message;
  }
  return "";
}

/** The check run when the box loses the focus: "" when there is nothing to show. */
export function verifierDateEnSortie(texte: string, obligatoire: boolean): string {
  if (!texte.trim()) return obligatoire ? MESSAGE_DATE_OBLIGATOIRE : "";
  const r = verifierDateComplete(texte);
  return r.ok ? "" : r.message;
}

/** The part of "JJ/MM/AAAA" under the caret: [start, end) of the day, month or year. */
export function segmentSousCurseur(position: number): [number, number] {
  if (position <= 2) return [0, 2];
  if (position <= 5) return [3, 5];
  return [6, 10];
}

export interface GrilleMois {
  /** Empty cells before the 1st: week-day index of the 1st counted from Monday (0..6). */
  decalage: number;
  nbJours: number;
}

/** The calendar grid of a month (mois from 1 to 12), weeks starting on Monday. */
export function grilleMois(annee: number, mois: number): GrilleMois {
  const premier = new Date(annee, mois - 1, 1);
  // Years below 100 are read by Date as 19xx: set the full year explicitly.
  premier.setFullYear(annee, mois - 1, 1);
  return { decalage: (premier.getDay() + 6) % 7, nbJours: joursDansMoisExact(annee, mois) };
}

function joursDansMoisExact(annee: number, mois: number): number {
  const d = new Date(2000, 0, 1);
  d.setFullYear(annee, mois, 0);
  return d.getDate();
}

/** The year shown after "-10a" or "+10a", kept within the calendar's year list. */
export function decalerAnnee(annee: number, pas: number): number {
  return Math.min(ANNEE_CALENDRIER_MAX, Math.max(ANNEE_CALENDRIER_MIN, annee + pas));
}

/**
 * Month and year shown when the popover opens: the field's valid date, else today. The year is
 * kept within the year list (typed dates may go from 1900 to 2100).
 */
export function moisInitial(texte: string, aujourdhui: Date): { annee: number; mois: number } {
  const r = verifierDateComplete(texte);
  const dansListe = (annee: number) => Math.min(ANNEE_CALENDRIER_MAX, Math.max(ANNEE_CALENDRIER_MIN, annee));
  if (r.ok) return { annee: dansListe(Number(r.iso.slice(0, 4))), mois: Number(r.iso.slice(5, 7)) };
  return { annee: dansListe(aujourdhui.getFullYear()), mois: aujourdhui.getMonth() + 1 };
}

/** "JJ/MM/AAAA" of a day chosen in the calendar. */
export function dateChoisie(annee: number, mois: number, jour: number): string {
  const d = new Date(2000, 0, 1);
  d.setFullYear(annee, mois - 1, jour);
  return dateJJMMAAAA(d);
}
