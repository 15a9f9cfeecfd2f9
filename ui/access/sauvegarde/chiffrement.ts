// Encrypted backup envelope: PBKDF2-SHA-256 key derivation and AES-256-GCM, both through Web Crypto.
// The key is derived for encryption and decryption only and is never exported. Salt and IV come
// fresh from the cryptographic generator for every backup.

export const ITERATIONS_SAUVEGARDE = 600_000;
/**
 * The iteration counts a file may ask for: fewer would make a stolen file cheap to guess, more
 * would hold the page for minutes on a file made to do so.
 */
export const ITERATIONS_MIN_LUES = 100_000;
export const ITERATIONS_MAX_LUES = 10_000_000;
export const OCTETS_SEL = 16;
export const OCTETS_IV = 12;
export const OCTETS_TAG = 16;
export const LONGUEUR_MIN_PHRASE = 6;

export const MESSAGE_PHRASE_SAUVEGARDE_COURTE = "La phrase de sauvegarde doit contenir au moins 6 caractères.";
export const MESSAGE_CHIFFREMENT_INDISPONIBLE =
  "Chiffrement indisponible : cette page n'a pas accès à l'interface cryptographique du navigateur.";

/** The backup file content, keys in this order. */
export interface BackupEnvelope {
  version: number;
  algorithme: string;
  kdf: string;
  iterations: number;
  sel: number[];
  iv: number[];
  donnees: number[];
}

/** N bytes from a random source; tests may inject a fixed one. */
export type Tirage = (nombreOctets: number) => Uint8Array;

export function tirageCryptographique(nombreOctets: number): Uint8Array {
  const octets = new Uint8Array(nombreOctets);
  globalThis.crypto.getRandomValues(octets);
  return octets;
}

/** Characters of a pass phrase as the user sees them (a letter outside the BMP counts once; spaces count). */
export function longueurPhrase(phrase: string): number {
  return Array.from(phrase).length;
}

function sousSysteme(): SubtleCrypto {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) throw new Error(MESSAGE_CHIFFREMENT_INDISPONIBLE);
  return subtle;
}

function copie(octets: Uint8Array): Uint8Array<ArrayBuffer> {
  const sortie = new Uint8Array(new ArrayBuffer(octets.length));
  sortie.set(octets);
  return sortie;
}

async function deriverCle(phrase: string, sel: Uint8Array, iterations: number): Promise<CryptoKey> {
  const subtle = sousSysteme();
  const materiau = await subtle.importKey("raw", new TextEncoder().encode(phrase), "PBKDF2", false, ["deriveKey"]);
  return subtle.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: copie(sel), iterations },
    materiau,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

/** Encrypts the compact JSON text of `clair` under the pass phrase as typed (never trimmed). */
export async function chiffrerSauvegarde(
  clair: unknown,
  phrase: string,
  iterations: number = ITERATIONS_SAUVEGARDE,
  tirage: Tirage = tirageCryptographique,
): Promise<BackupEnvelope> {
  if (longueurPhrase(phrase) < LONGUEUR_MIN_PHRASE) throw new Error(MESSAGE_PHRASE_SAUVEGARDE_COURTE);
  const texte = JSON.stringify(clair);
  if (texte === undefined) throw new Error("Contenu de sauvegarde illisible.");
  const sel = copie(tirage(OCTETS_SEL));
  const iv = copie(tirage(OCTETS_IV));
  if (sel.length !== OCTETS_SEL || iv.length !== OCTETS_IV) throw new Error("Source aléatoire défaillante.");
  const cle = await deriverCle(phrase, sel, iterations);
  const chiffre = await sousSysteme().encrypt({ name: "AES-GCM", iv, tagLength: 128 }, cle, new TextEncoder().encode(texte));
  return {
    version: 1,
    algorithme: "AES-256-GCM",
    kdf: "PBKDF2-SHA-256",
    iterations,
    sel: Array.from(sel),
    iv: Array.from(iv),
    donnees: Array.from(new Uint8Array(chiffre)),
  };
}

/** The file text: two-space JSON, so that every byte of the arrays stands on its own line. */
export function serialiserEnveloppe(enveloppe: BackupEnvelope): string {
  const ordonnee: BackupEnvelope = {
    version: enveloppe.version,
    algorithme: enveloppe.algorithme,
    kdf: enveloppe.kdf,
    iterations: enveloppe.iterations,
    sel: enveloppe.sel,
    iv: enveloppe.iv,
    donnees: enveloppe.donnees,
  };
  return JSON.stringify(ordonnee, null, 2);
}

/** What decryption needs from an envelope, checked. */
export interface EnveloppeLue {
  sel: Uint8Array<ArrayBuffer>;
  iv: Uint8Array<ArrayBuffer>;
  donnees: Uint8Array<ArrayBuffer>;
  iterations: number;
}

function octets(valeur: unknown, longueur: number | null, nom: string): Uint8Array<ArrayBuffer> {
  if (!Array.isArray(valeur)) throw new Error(`Enveloppe invalide : ${nom} absent.`);
  if (longueur !== null && valeur.length !== longueur) throw new Error(`Enveloppe invalide : ${nom} de longueur ${valeur.length}.`);
  const sortie = new Uint8Array(new ArrayBuffer(valeur.length));
  for (let i = 0; i < valeur.length; i++) {
    const v = valeur[i];
    if (typeof v !== "number" || !Number.isInteger(v) || v < 0 || v > 255) throw new Error(`Enveloppe invalide : ${nom}[${i}].`);
    sortie[i] = v;
  }
  return sortie;
}

/**
 * Reads an envelope from parsed JSON. `version`, `algorithme` and `kdf` are not examined; a missing
 * or zero `iterations` means 600 000, and any other count outside 100 000 – 10 000 000 is refused.
 * Anything else that cannot be an envelope is refused.
 */
export function lireEnveloppe(brut: unknown): EnveloppeLue {
  if (!brut || typeof brut !== "object" || Array.isArray(brut)) throw new Error("Enveloppe invalide : objet attendu.");
  const e = brut as { [cle: string]: unknown };
  let iterations = ITERATIONS_SAUVEGARDE;
  if (e.iterations !== undefined && e.iterations !== null && e.iterations !== 0) {
    if (
      typeof e.iterations !== "number" ||
      !Number.isSafeInteger(e.iterations) ||
      e.iterations < ITERATIONS_MIN_LUES ||
      e.iterations > ITERATIONS_MAX_LUES
    ) {
      throw new Error("Enveloppe invalide : nombre d'itérations.");
    }
    iterations = e.iterations;
  }
  const donnees = octets(e.donnees, null, "donnees");
  if (donnees.length < OCTETS_TAG) throw new Error("Enveloppe invalide : données tronquées.");
  return { sel: octets(e.sel, OCTETS_SEL, "sel"), iv: octets(e.iv, OCTETS_IV, "iv"), donnees, iterations };
}

/** Decrypts an envelope and parses the plaintext; rejects on a bad envelope, a tag mismatch or text that is not JSON. */
export async function dechiffrerSauvegarde(enveloppe: unknown, phrase: string): Promise<unknown> {
  const lue = lireEnveloppe(enveloppe);
  const cle = await deriverCle(phrase, lue.sel, lue.iterations);
  const clair = await sousSysteme().decrypt({ name: "AES-GCM", iv: lue.iv, tagLength: 128 }, cle, lue.donnees);
  return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(clair));
}
