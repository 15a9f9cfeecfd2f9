// The baby's vaccination calendar: the six contacts of the immunisation programme (the options of
// the vaccination module's `nom_vaccin`, in their order) dated from the date of birth, with the
// state of each contact read from the vaccination records. Pure logic: no React, no store.

import { dateDuJour } from "../../socle/commun/formats";
import { moduleParId } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { numeroJour } from "../croissance/oms";
import type { EntreeAVenir } from "../croissance/a-venir";

export const MODULE_VACCINATIONS = "module1";
export const STATUT_ADMINISTRE = "Administré & Validé";
export const STATUT_PROGRAMME = "Programmé — À venir";
export const STATUT_REPORTE = "Reporté (fièvre)";
/** Days after its due date before a contact is late (all but the last contact). */
export const DELAI_RETARD_JOURS = 28;
/** The home card shows contacts still to come when they are due within this many days. */
export const FENETRE_CALENDRIER_JOURS = 30;

/** Where a date lies from another: whole days, or calendar months (day clamped to the month's end). */
export type Ecart = { jours: number } | { mois: number };

export interface AgeContact {
  /** The age as the option's label writes it between its last parentheses. */
  age: string;
  /** Due date, from the date of birth. */
  du: Ecart;
  /** Late after: a number of days after the due date, or months from the date of birth. */
  retard: { joursApresDu: number } | { moisNaissance: number };
}

/** One line per option of `nom_vaccin`, in the same order (a test holds them together). */
export const AGES_CONTACTS: readonly AgeContact[] = [
  { age: "Naissance", du: { jours: 0 }, retard: { joursApresDu: DELAI_RETARD_JOURS } },
  { age: "6 sem.", du: { jours: 42 }, retard: { joursApresDu: DELAI_RETARD_JOURS } },
  { age: "10 sem.", du: { jours: 70 }, retard: { joursApresDu: DELAI_RETARD_JOURS } },
  { age: "14 sem.", du: { jours: 98 }, retard: { joursApresDu: DELAI_RETARD_JOURS } },
  { age: "9 mois", du: { mois: 9 }, retard: { joursApresDu: DELAI_RETARD_JOURS } },
  { age: "15–18 mois", du: { mois: 15 }, retard: { moisNaissance: 18 } },
];

/** The options of `nom_vaccin`: the contacts, in calendar order. */
export function optionsContacts(): readonly string[] {
  return moduleParId(MODULE_VACCINATIONS).champs.find((c) => c.cle === "nom_vaccin")?.options ?? [];
}

// ------------------------------------------------------------------ calendar arithmetic

/** Day number of a calendar date (days since 1970-01-01), the day itself whatever the time zone. */
function numero(a: number, m: number, j: number): number {
  return Date.UTC(a, m - 1, j) / 86_400_000;
}

function versDate(n: number): string {
  const d = new Date(n * 86_400_000);
  const deux = (x: number) => String(x).padStart(2, "0");
  return `${deux(d.getUTCDate())}/${deux(d.getUTCMonth() + 1)}/${String(d.getUTCFullYear()).padStart(4, "0")}`;
}

function joursDansMois(a: number, m: number): number {
  return new Date(Date.UTC(a, m, 0)).getUTCDate();
}

/** The date `ecart` after a day number: days added, or calendar months with the day clamped to the month's last day. */
export function decaler(jour: number, ecart: Ecart): number {
  if ("jours" in ecart) return jour + ecart.jours;
  const d = new Date(jour * 86_400_000);
  const total = d.getUTCMonth() + ecart.mois;
  const a = d.getUTCFullYear() + Math.floor(total / 12);
  const m = (((total % 12) + 12) % 12) + 1;
  return numero(a, m, Math.min(d.getUTCDate(), joursDansMois(a, m)));
}

/** "JJ/MM/AAAA" shifted by `ecart`; null for a text that is no real date. */
export function decalerDate(date: string, ecart: Ecart): string | null {
  const n = numeroJour(date);
  return n === null ? null : versDate(decaler(n, ecart));
}

// ------------------------------------------------------------------ the calendar

export type EtatContact = "fait" | "reporte" | "programme" | "a_venir" | "a_faire" | "en_retard";

export interface LigneCalendrier {
  /** Position in the calendar, from 0. */
  rang: number;
  /** The option of `nom_vaccin`. */
  contact: string;
  /** The option without its age. */
  nom: string;
  age: string;
  /** Due date and last day before lateness, "JJ/MM/AAAA". */
  duLe: string;
  retardApres: string;
  /** The due date is a nurse's "Prochain rappel" on the previous contact's dose. */
  dateSoignant: boolean;
  etat: EtatContact;
  /** "Fait le …", "Reporté", "Programmé le …", "À venir", "À faire" or "En retard". */
  libelleEtat: string;
  /** Day number of the due date (for sorting). */
  jourDu: number;
}

/** The colour of a state, from the status badges' palette. */
export const COULEUR_ETAT: Readonly<Record<EtatContact, "vert" | "orange" | "rouge" | "gris" | "bleu">> = {
  fait: "vert",
  reporte: "orange",
  programme: "bleu",
  a_venir: "gris",
  a_faire: "orange",
  en_retard: "rouge",
};

const texte = (v: unknown): string => (v === undefined || v === null ? "" : String(v).trim());

interface Dose {
  jour: number | null;
  date: string;
  modifie: string;
  rappel: number | null;
}

/** Later of two doses by injection day, then by last change; a dose without a real date never wins. */
function plusTardive(a: Dose | undefined, b: Dose): Dose | undefined {
  if (b.jour === null) return a;
  if (!a || a.jour === null) return b;
  if (b.jour !== a.jour) return b.jour > a.jour ? b : a;
  return b.modifie >= a.modifie ? b : a;
}

/** Earlier of two doses by injection day; a dose without a real date only when there is no other. */
function plusPrecoce(a: Dose | undefined, b: Dose): Dose | undefined {
  if (!a) return b;
  if (b.jour === null) return a;
  if (a.jour === null || b.jour < a.jour) return b;
  return a;
}

interface Releve {
  fait?: Dose;
  /** The latest dose with the status "Administré & Validé" (its "Prochain rappel" may date the next contact). */
  dernierFait?: Dose;
  derniere?: Dose & { statut: string };
  programme?: Dose;
}

/** What the records tell of each contact, in one pass (training records never count). */
function relever(contacts: readonly string[], vaccinations: readonly Valeurs[]): Releve[] {
  const index = new Map(contacts.map((c, i) => [c, i]));
  const releves: Releve[] = contacts.map(() => ({}));
  // Two years of records share a few hundred dates: each is read once.
  const jours = new Map<unknown, number | null>();
  const jourDe = (d: unknown): number | null => {
    let n = jours.get(d);
    if (n === undefined) jours.set(d, (n = numeroJour(d)));
    return n;
  };
  for (const v of vaccinations) {
    if (!v || v.est_formation === true) continue;
    const i = index.get(texte(v.nom_vaccin));
    if (i === undefined) continue;
    const r = releves[i];
    const statut = texte(v.statut);
    const dose: Dose = { jour: jourDe(v.date_injection), date: texte(v.date_injection), modifie: texte(v.modifie_le), rappel: null };
    if (statut === STATUT_ADMINISTRE) {
      r.fait = plusPrecoce(r.fait, dose);
      const avant = r.dernierFait;
      r.dernierFait = plusTardive(avant, dose);
      if (r.dernierFait === dose) dose.rappel = jourDe(v.date_rappel);
    } else if (statut === STATUT_PROGRAMME) r.programme = plusTardive(r.programme, dose) ?? r.programme ?? dose;
    const d = plusTardive(r.derniere, dose);
    if (d === dose) r.derniere = { ...dose, statut };
  }
  return releves;
}

/**
 * The calendar of a baby born on `naissance` ("JJ/MM/AAAA"), one line per contact, or null when
 * the date of birth is no real date. Each contact's state is the first that applies: done (the
 * earliest dose "Administré & Validé"), postponed (its latest dose is "Reporté (fièvre)"), scheduled
 * (a dose "Programmé — À venir", the latest one's date), then by today's date against the due date
 * and the late date. A nurse's "Prochain rappel" on the latest validated dose of the previous
 * contact, when after that dose, is the contact's due date.
 */
export function calendrierVaccinal(naissance: unknown, vaccinations: readonly Valeurs[], aujourdhui: string = dateDuJour()): LigneCalendrier[] | null {
  const jourNaissance = numeroJour(naissance);
  const jour = numeroJour(aujourdhui);
  if (jourNaissance === null || jour === null) return null;
  const contacts = optionsContacts();
  const releves = relever(contacts, vaccinations);
  return contacts.map((contact, i) => {
    const age = AGES_CONTACTS[i] ?? AGES_CONTACTS[AGES_CONTACTS.length - 1];
    const precedent = i > 0 ? releves[i - 1].dernierFait : undefined;
    const soignant = precedent && precedent.jour !== null && precedent.rappel !== null && precedent.rappel > precedent.jour ? precedent.rappel : null;
    const prevu = decaler(jourNaissance, age.du);
    const du = soignant ?? prevu;
    let retard: number;
    if ("joursApresDu" in age.retard) retard = du + age.retard.joursApresDu;
    else {
      const limite = decaler(jourNaissance, { mois: age.retard.moisNaissance });
      // A nurse's date moves the late date with it: the same months after the due date.
      retard = soignant === null ? limite : decaler(du, { mois: age.retard.moisNaissance - ("mois" in age.du ? age.du.mois : 0) });
    }
    const r = releves[i];
    let etat: EtatContact;
    let libelleEtat: string;
    if (r.fait) {
      etat = "fait";
      libelleEtat = r.fait.date ? `Fait le ${r.fait.date}` : "Fait";
    } else if (r.derniere?.statut === STATUT_REPORTE) {
      etat = "reporte";
      libelleEtat = "Reporté";
    } else if (r.programme) {
      etat = "programme";
      libelleEtat = r.programme.date ? `Programmé le ${r.programme.date}` : "Programmé";
    } else if (jour < du) {
      etat = "a_venir";
      libelleEtat = "À venir";
    } else if (jour <= retard) {
      etat = "a_faire";
      libelleEtat = "À faire";
    } else {
      etat = "en_retard";
      libelleEtat = "En retard";
    }
    const suffixe = ` (${age.age})`;
    return {
      rang: i,
      contact,
      nom: contact.endsWith(suffixe) ? contact.slice(0, -suffixe.length) : contact,
      age: age.age,
      duLe: versDate(du),
      retardApres: versDate(retard),
      dateSoignant: soignant !== null,
      etat,
      libelleEtat,
      jourDu: du,
    };
  });
}

/** A contact not done yet: a dose may be recorded for it. */
export function aEnregistrer(l: LigneCalendrier): boolean {
  return l.etat !== "fait";
}

/**
 * The values of the new vaccination record that "Enregistrer cette dose" opens: the contact,
 * injected today, with the next contact's due date as its next booster (today for the last one).
 */
export function valeursDose(lignes: readonly LigneCalendrier[], rang: number, aujourdhui: string = dateDuJour()): Valeurs {
  const ligne = lignes[rang];
  const suivante = lignes[rang + 1];
  return { nom_vaccin: ligne?.contact ?? "", date_injection: aujourdhui, date_rappel: suivante ? suivante.duLe : aujourdhui };
}

/** The home card's id of a contact's entry. */
export function idEntreeCalendrier(rang: number): string {
  return `calendrier-${rang}`;
}

/**
 * The home card's vaccine entries drawn from the calendar: contacts "À faire", "En retard", or
 * "À venir" within 30 days. Null without a real date of birth (the booster entries stay then).
 */
export function entreesCalendrier(naissance: unknown, vaccinations: readonly Valeurs[], aujourdhui: string = dateDuJour()): EntreeAVenir[] | null {
  const lignes = calendrierVaccinal(naissance, vaccinations, aujourdhui);
  const jour = numeroJour(aujourdhui);
  if (!lignes || jour === null) return null;
  return lignes
    .filter((l) => l.etat === "a_faire" || l.etat === "en_retard" || (l.etat === "a_venir" && l.jourDu <= jour + FENETRE_CALENDRIER_JOURS))
    .map((l) => ({
      moduleId: "module1",
      id: idEntreeCalendrier(l.rang),
      code: "",
      date: l.duLe,
      libelle: l.contact,
      enRetard: l.etat === "en_retard",
      calendrier: true,
    }));
}

/** The screen's title: "Calendrier vaccinal", with " — {prénom}" when the profile has one. */
export function titreCalendrier(prenom: unknown): string {
  const p = texte(prenom);
  return p ? `Calendrier vaccinal — ${p}` : "Calendrier vaccinal";
}
