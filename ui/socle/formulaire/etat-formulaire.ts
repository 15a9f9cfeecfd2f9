// Record form logic without React: drafts, the values a form opens with, the shown values and the
// checks run by Save.

import type { ModuleDefinition, Valeurs } from "../registres/catalogue-types";
import { appliquerCalculs, valeursParDefaut } from "../registres/catalogue-regles";
import { verifierDateComplete } from "./saisie-date";
import { ecrireCle, lireCle, retirerCle } from "../commun/stockage";

/** "kalixo-draft-{moduleId}-op", or "-form" in training mode. */
export function cleBrouillon(moduleId: string, formation: boolean): string {
  return `kalixo-draft-${moduleId}-${formation ? "form" : "op"}`;
}

export function lireBrouillon(moduleId: string, formation: boolean): Valeurs {
  const brut = lireCle("local", cleBrouillon(moduleId, formation));
  if (!brut) return {};
  try {
    const v: unknown = JSON.parse(brut);
    return v && typeof v === "object" && !Array.isArray(v) ? (v as Valeurs) : {};
  } catch {
    return {};
  }
}

export function ecrireBrouillon(moduleId: string, formation: boolean, valeurs: Valeurs): void {
  ecrireCle("local", cleBrouillon(moduleId, formation), JSON.stringify(valeurs));
}

export function supprimerBrouillon(moduleId: string, formation: boolean): void {
  retirerCle("local", cleBrouillon(moduleId, formation));
}

/**
 * Values of a new record: the draft, every missing or empty value taking its default. Only the
 * module's fields are taken from the draft, so that a stray `id` can never turn the new record
 * into an overwrite of an existing one.
 */
export function valeursNouvelles(module: ModuleDefinition, brouillon: Valeurs): Valeurs {
  const defauts = valeursParDefaut(module);
  const valeurs: Valeurs = {};
  for (const champ of module.champs) {
    const v = brouillon[champ.cle];
    valeurs[champ.cle] = v === undefined || v === null || v === "" ? defauts[champ.cle] : v;
  }
  return valeurs;
}

/** Values of an edited record: each field's value or "", plus `id`. */
export function valeursEdition(module: ModuleDefinition, record: Valeurs): Valeurs {
  const valeurs: Valeurs = {};
  for (const champ of module.champs) {
    const v = record[champ.cle];
    valeurs[champ.cle] = v === undefined || v === null ? "" : v;
  }
  valeurs.id = record.id;
  return valeurs;
}

/** The values as shown: every computed field replaced by its formula's result. */
export function valeursAffichees(module: ModuleDefinition, valeurs: Valeurs): Valeurs {
  return appliquerCalculs(module, valeurs);
}

/** One message per failing field, in field order, on the shown values. */
export function verifierFormulaire(module: ModuleDefinition, affichees: Valeurs): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    const v = affichees[champ.cle];
    const vide = v === undefined || v === null || String(v).trim() === "";
    if (champ.obligatoire && vide) {
      erreurs[champ.cle] = `Le champ « ${champ.libelle} » est obligatoire.`;
    } else if (champ.type === "date" && !vide) {
      const r = verifierDateComplete(String(v));
      if (!r.ok) erreurs[champ.cle] = r.message;
    } else if ((champ.type === "entier" || champ.type === "montant") && !vide && Number(v) < 0) {
      erreurs[champ.cle] = `Le champ « ${champ.libelle} » ne peut pas être négatif.`;
    }
  }
  return erreurs;
}
