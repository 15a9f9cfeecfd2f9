// The rules shared by the module definitions: automatic values, computed fields, indicator
// formulas and the builders of a field and a document.

import type { DocumentDefinition, FieldDefinition, ModuleDefinition, TypeChamp, Valeurs } from "./catalogue-types";
import { dateDuJour, lireNombre, maintenantMs } from "../commun/formats";

// ---------------------------------------------------------------- auto-value rules

/** Code rule "{PREFIX}-{year}-{last4}": local year, last four decimal digits of the time in ms. */
export function codeAuto(prefixe: string, ms: number = maintenantMs()): string {
  const annee = String(new Date(ms).getFullYear()).padStart(4, "0");
  const fin = String(Math.trunc(ms)).slice(-4).padStart(4, "0");
  return `${prefixe}-${annee}-${fin}`;
}

/** Automatic value: the code rule with that prefix. */
export const regleCode = (prefixe: string) => () => codeAuto(prefixe);
/** Automatic value: today's date. */
export const regleAujourdhui = () => dateDuJour();

// ---------------------------------------------------------------- computed fields

/** total = max(0, quantite × prix_unitaire). */
export function calculTotal(v: Valeurs): number {
  return Math.max(0, lireNombre(v.quantite) * lireNombre(v.prix_unitaire));
}

/** remainder = max(0, max(0, quantite × prix_unitaire) − montant_verse). */
export function calculReste(v: Valeurs): number {
  return Math.max(0, Math.max(0, lireNombre(v.quantite) * lireNombre(v.prix_unitaire)) - lireNombre(v.montant_verse));
}

/** A copy of the values with every `calcule` field set from its formula, in field order. */
export function appliquerCalculs(module: ModuleDefinition, valeurs: Valeurs): Valeurs {
  const copie: Valeurs = { ...valeurs };
  for (const champ of module.champs) {
    if (champ.type === "calcule" && champ.calcule) copie[champ.cle] = champ.calcule(valeurs);
  }
  return copie;
}

/** The values proposed for a new record: `auto`, else today for a date, else the first option, else "". */
export function valeursParDefaut(module: ModuleDefinition): Valeurs {
  const valeurs: Valeurs = {};
  for (const champ of module.champs) {
    if (champ.auto) valeurs[champ.cle] = champ.auto();
    else if (champ.type === "date") valeurs[champ.cle] = dateDuJour();
    else if ((champ.type === "select" || champ.type === "statut") && champ.options?.length) valeurs[champ.cle] = champ.options[0];
    else valeurs[champ.cle] = "";
  }
  return valeurs;
}

// ---------------------------------------------------------------- indicator formulas

/** Sum of one field over the records whose `statut` is not "Annulée". */
export function sommeChamp(cle: string) {
  return (enregistrements: readonly Valeurs[]) =>
    enregistrements.reduce((total, e) => (e.statut === "Annulée" ? total : total + lireNombre(e[cle])), 0);
}

/** Number of records whose `statut` equals the option. */
export function compteStatut(option: string) {
  return (enregistrements: readonly Valeurs[]) => enregistrements.filter((e) => e.statut === option).length;
}

/** Number of all records. */
export function compteTous(enregistrements: readonly Valeurs[]): number {
  return enregistrements.length;
}

const MOTS_MONTANT_CALCULE = ["total", "reste", "valeur", "montant", "cout", "recette"];

/** Amounts: `montant` fields and computed fields whose key names an amount. */
export function estChampMontant(champ: Pick<FieldDefinition, "cle" | "type">): boolean {
  if (champ.type === "montant") return true;
  return champ.type === "calcule" && MOTS_MONTANT_CALCULE.some((m) => champ.cle.toLowerCase().includes(m));
}

// ---------------------------------------------------------------- list

/** The list shows at most the first six columns of a module. */
export const COLONNES_LISTE = 6;

/** The columns the workspace table of a module shows, in order. */
export function colonnesTableau(module: Pick<ModuleDefinition, "colonnes">): readonly string[] {
  return module.colonnes.slice(0, COLONNES_LISTE);
}

// ---------------------------------------------------------------- definition builders

/** A signable A4 document of a module. */
export const documentA4 = (id: string, nom: string): DocumentDefinition => ({ id, nom, format: "A4", signable: true });

/** A field definition. */
export function champ(
  cle: string,
  libelle: string,
  type: TypeChamp,
  obligatoire: boolean,
  court: boolean,
  extra: Partial<Pick<FieldDefinition, "options" | "auto" | "calcule">> = {},
): FieldDefinition {
  return { cle, libelle, type, obligatoire, court, ...extra };
}
