// The baby's profile: three keys of the stored `Structure` (first name, date of birth, sex), so that
// it travels with backups and the LAN snapshot. Checks, the save (same path as the identity save of
// the settings) and the home screen line.

import { enregistrerStructure } from "../../socle/donnees/db";
import { dateDuJour } from "../../socle/commun/formats";
import { verifierDateComplete } from "../../socle/formulaire/saisie-date";
import type { ProfilBebeStocke, Structure } from "../../socle/registres/structure";
import { moisRevolus, numeroJour, type Sexe } from "./oms";

/** What the profile form holds: texts as typed, "" for an unset sex. */
export interface SaisieProfil {
  prenom: string;
  naissance: string;
  sexe: Sexe | "";
}

export type ErreursProfil = Partial<Record<keyof SaisieProfil, string>>;

export const LIBELLES_SEXE: Readonly<Record<Sexe, string>> = { F: "Fille", M: "Garçon" };

export const MESSAGE_NAISSANCE_FUTURE = "La date de naissance ne peut pas être postérieure à aujourd'hui.";
export const MESSAGE_PROFIL_ENREGISTRE = "Profil de bébé enregistré.";

export function saisieDeStructure(s: ProfilBebeStocke): SaisieProfil {
  return { prenom: s.bebePrenom ?? "", naissance: s.bebeNaissance ?? "", sexe: s.bebeSexe ?? "" };
}

/** The profile that the charts need (date of birth and sex), or null while either is missing. */
export interface ProfilBebe {
  prenom: string;
  naissance: string;
  sexe: Sexe;
}

export function profilBebe(s: ProfilBebeStocke): ProfilBebe | null {
  if (!s.bebeNaissance || numeroJour(s.bebeNaissance) === null) return null;
  if (s.bebeSexe !== "F" && s.bebeSexe !== "M") return null;
  return { prenom: s.bebePrenom ?? "", naissance: s.bebeNaissance, sexe: s.bebeSexe };
}

/** The form's errors: a date of birth must be a real date, not after today. Every field may stay empty. */
export function verifierProfil(saisie: SaisieProfil, aujourdhui: string = dateDuJour()): ErreursProfil {
  const erreurs: ErreursProfil = {};
  const naissance = saisie.naissance.trim();
  if (naissance !== "") {
    const r = verifierDateComplete(naissance);
    if (!r.ok) erreurs.naissance = r.message;
    else if ((numeroJour(naissance) ?? 0) > (numeroJour(aujourdhui) ?? Infinity)) erreurs.naissance = MESSAGE_NAISSANCE_FUTURE;
  }
  if (saisie.sexe !== "" && saisie.sexe !== "F" && saisie.sexe !== "M") erreurs.sexe = "Choisissez « Fille » ou « Garçon ».";
  return erreurs;
}

/** A copy of the identity with the profile set; an empty field removes its key. */
export function appliquerProfil(structure: Structure, saisie: SaisieProfil): Structure {
  const copie: Structure = { ...structure };
  delete copie.bebePrenom;
  delete copie.bebeNaissance;
  delete copie.bebeSexe;
  const prenom = saisie.prenom.trim();
  const naissance = saisie.naissance.trim();
  if (prenom) copie.bebePrenom = prenom;
  if (naissance) copie.bebeNaissance = naissance;
  if (saisie.sexe === "F" || saisie.sexe === "M") copie.bebeSexe = saisie.sexe;
  return copie;
}

/**
 * Stores an identity carrying a new profile (built by `appliquerProfil`) under `parametres`
 * "structure" and journals it as `MAJ_PARAMETRES` on "structure" with the organisation name, in one
 * transaction, through the identity save of the settings. A profile that fails the checks is refused.
 */
export async function enregistrerProfil(nouvelle: Structure, utilisateur: string): Promise<void> {
  const premiere = Object.values(verifierProfil(saisieDeStructure(nouvelle)))[0];
  if (premiere) throw new Error(premiere);
  await enregistrerStructure(nouvelle, utilisateur);
}

/** The home screen line "{prénom} · {n} mois" (completed months), or null without a name and a past date of birth. */
export function ligneProfil(structure: Structure, aujourdhui: string = dateDuJour()): string | null {
  const prenom = structure.bebePrenom?.trim();
  if (!prenom || !structure.bebeNaissance) return null;
  const mois = moisRevolus(structure.bebeNaissance, aujourdhui);
  return mois === null ? null : `${prenom} · ${mois} mois`;
}
