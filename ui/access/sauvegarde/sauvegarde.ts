// Whole-database backup: the plaintext (settings and every module table), the file it becomes, and
// the restore that reads it back. A restore decrypts and checks the whole file before it writes
// anything, then replaces the tables, the settings and journals in one database transaction.

import { CATALOGUE } from "../../socle/registres/catalogue";
import { compterTable, lignesToutesStockables, listerTable, restaurerTables, type ResultatRestauration } from "../../socle/donnees/db";
import { horodatageIso, maintenantMs } from "../../socle/commun/formats";
import { APPLICATION } from "../../socle/commun/constantes";
import { texteVersBase64 } from "../../socle/commun/enregistrer-fichier";
import type { Structure } from "../../socle/registres/structure";
import {
  ITERATIONS_SAUVEGARDE,
  LONGUEUR_MIN_PHRASE,
  chiffrerOctetsConstruits,
  dechiffrerTexteSauvegarde,
  longueurPhrase,
  octetsEnveloppe,
  tirageCryptographique,
  type Tirage,
} from "./chiffrement";
import { estObjet } from "../../socle/commun/objets";

export const MESSAGE_PHRASE_COURTE = "La phrase secrète doit contenir au moins 6 caractères.";
export const MESSAGE_RESTAURATION_INVALIDE = "Phrase secrète incorrecte ou fichier de sauvegarde invalide.";
export const MESSAGE_ECHEC_SAUVEGARDE = "Échec de la sauvegarde.";
export const TYPE_MEDIA_SAUVEGARDE = "application/json";
export const ACCEPT_SAUVEGARDE = "application/json,.json";

/** The decrypted content: application, export time, settings, then one key per module table. */
export type ContenuSauvegarde = { [cle: string]: unknown };

export function nomFichierSauvegarde(ms: number = maintenantMs()): string {
  return `ndr-sauvegarde-${Math.trunc(ms)}.kalixo.json`;
}

export function phraseTropCourte(phrase: string): boolean {
  return longueurPhrase(phrase) < LONGUEUR_MIN_PHRASE;
}

/** Keys in order: `application`, `exporte_le`, `structure`, then every module table read whole, in catalogue order. */
export async function construireContenu(structure: Structure): Promise<ContenuSauvegarde> {
  const contenu: ContenuSauvegarde = {
    application: APPLICATION.identifiantPaquet,
    exporte_le: horodatageIso(),
    structure,
  };
  // The tables are read at once, each in its own read; they take their keys in catalogue order.
  const tables = await Promise.all(CATALOGUE.map((m) => listerTable(m.table)));
  CATALOGUE.forEach((m, i) => (contenu[m.table] = tables[i]));
  return contenu;
}

export interface FichierSauvegarde {
  nomFichier: string;
  /** The file's bytes (ASCII). */
  octets: Uint8Array<ArrayBuffer>;
  /** The file's text, made from its bytes when asked for. */
  readonly texte: string;
}

/** Builds, encrypts and serialises the backup (nothing is saved here). */
export async function creerSauvegarde(
  phrase: string,
  structure: Structure,
  tirage: Tirage = tirageCryptographique,
): Promise<FichierSauvegarde> {
  // The tables are read while the key is derived.
  const enveloppe = await chiffrerOctetsConstruits(() => construireContenu(structure), phrase, ITERATIONS_SAUVEGARDE, tirage);
  const octets = octetsEnveloppe(enveloppe);
  return {
    nomFichier: nomFichierSauvegarde(),
    octets,
    // ASCII: its bytes read as UTF-8 give the text unchanged.
    get texte() {
      return new TextDecoder().decode(octets);
    },
  };
}

/**
 * Base-64 of the file for the saver, from its text or its bytes. Bytes go through the engine's
 * own encoder where it has one. The envelope's text is plain ASCII, so it is encoded slice by
 * slice (lengths multiple of 3), which is many times faster on a file of tens of megabytes than
 * going through a UTF-8 byte array and one huge binary string.
 */
export function contenuBase64(fichier: string | Uint8Array): string {
  if (typeof fichier !== "string") {
    const natif = (fichier as { toBase64?: () => string }).toBase64;
    return typeof natif === "function" ? natif.call(fichier) : contenuBase64(new TextDecoder().decode(fichier));
  }
  const texte = fichier;
  if (/[^\x00-\x7f]/.test(texte)) return texteVersBase64(texte);
  const morceaux: string[] = [];
  const tranche = 3 * 0x40000;
  for (let i = 0; i < texte.length; i += tranche) morceaux.push(btoa(texte.slice(i, i + tranche)));
  return morceaux.join("");
}

/**
 * True when every module table the plaintext lists can be written back whole: each row an object
 * with its own key, no key twice. A table given as something other than a list is left alone by
 * the restore, so it does not matter here.
 */
export function contenuRestaurable(contenu: ContenuSauvegarde): boolean {
  return CATALOGUE.every((m) => {
    const liste = contenu[m.table];
    return !Array.isArray(liste) || lignesToutesStockables(liste);
  });
}

/**
 * Parses, decrypts and checks a backup file. Every failure (not JSON, not an envelope, wrong pass
 * phrase, damaged bytes, plaintext that is not a JSON object, a listed row that cannot be restored
 * as it is) gives the one restore message.
 */
export async function ouvrirSauvegarde(texte: string, phrase: string): Promise<ContenuSauvegarde> {
  try {
    const contenu = await dechiffrerTexteSauvegarde(texte, phrase);
    if (!estObjet(contenu) || !contenuRestaurable(contenu)) throw new Error("contenu");
    return contenu;
  } catch {
    throw new Error(MESSAGE_RESTAURATION_INVALIDE);
  }
}

/** Opens the file, then replaces the named tables and the settings in one transaction and journals it. */
export async function restaurerSauvegarde(texte: string, phrase: string, utilisateur: string): Promise<ResultatRestauration> {
  const contenu = await ouvrirSauvegarde(texte, phrase);
  try {
    return await restaurerTables(contenu, utilisateur || "proprietaire");
  } catch {
    throw new Error(MESSAGE_RESTAURATION_INVALIDE);
  }
}

export function messageRestauration(r: ResultatRestauration): string {
  return `Sauvegarde restaurée : ${r.tablesRestaurees} module(s), ${r.lignesRestaurees} fiche(s).`;
}

export const MESSAGE_PHRASES_DIFFERENTES = "Les deux phrases secrètes ne correspondent pas.";

/** What a restore will replace, told before anything is written. */
export interface ApercuRestauration {
  contenu: ContenuSauvegarde;
  /** Records now stored in the tables the backup names (they go). */
  actuelles: number;
  /** Records of the backup that will be written in their place. */
  sauvegardees: number;
}

/**
 * Opens and checks the file (as `ouvrirSauvegarde`), then counts what the restore would replace:
 * only the module tables the backup names are emptied and written again. Writes nothing.
 */
export async function preparerRestauration(texte: string, phrase: string): Promise<ApercuRestauration> {
  const contenu = await ouvrirSauvegarde(texte, phrase);
  let actuelles = 0;
  let sauvegardees = 0;
  try {
    for (const m of CATALOGUE) {
      const liste = contenu[m.table];
      if (!Array.isArray(liste)) continue;
      // Every listed row was checked storable when the file was opened: each one is written.
      sauvegardees += liste.length;
      actuelles += await compterTable(m.table);
    }
  } catch {
    throw new Error(MESSAGE_RESTAURATION_INVALIDE);
  }
  return { contenu, actuelles, sauvegardees };
}

/** Writes an opened backup (after the user confirmed it). */
export async function appliquerRestauration(contenu: ContenuSauvegarde, utilisateur: string): Promise<ResultatRestauration> {
  try {
    return await restaurerTables(contenu, utilisateur || "proprietaire");
  } catch {
    throw new Error(MESSAGE_RESTAURATION_INVALIDE);
  }
}

export function messageConfirmationRestauration(a: Pick<ApercuRestauration, "actuelles" | "sauvegardees">): string {
  return `La restauration remplacera ${a.actuelles} fiche(s) actuelle(s) par ${a.sauvegardees} fiche(s) de la sauvegarde.`;
}
