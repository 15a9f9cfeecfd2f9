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

/** An envelope as the cipher gives it: the byte fields as byte arrays. */
export interface EnveloppeOctets {
  iterations: number;
  sel: Uint8Array;
  iv: Uint8Array;
  donnees: Uint8Array;
}

/** Encrypts the compact JSON text of `clair` under the pass phrase as typed (never trimmed). */
export async function chiffrerOctets(
  clair: unknown,
  phrase: string,
  iterations: number = ITERATIONS_SAUVEGARDE,
  tirage: Tirage = tirageCryptographique,
): Promise<EnveloppeOctets> {
  return chiffrerOctetsConstruits(async () => clair, phrase, iterations, tirage);
}

/**
 * As `chiffrerOctets`, the plaintext given by `construire`, which runs while the key is derived
 * (the derivation does not hold the page's thread).
 */
export async function chiffrerOctetsConstruits(
  construire: () => Promise<unknown>,
  phrase: string,
  iterations: number = ITERATIONS_SAUVEGARDE,
  tirage: Tirage = tirageCryptographique,
): Promise<EnveloppeOctets> {
  if (longueurPhrase(phrase) < LONGUEUR_MIN_PHRASE) throw new Error(MESSAGE_PHRASE_SAUVEGARDE_COURTE);
  const sel = copie(tirage(OCTETS_SEL));
  const iv = copie(tirage(OCTETS_IV));
  if (sel.length !== OCTETS_SEL || iv.length !== OCTETS_IV) throw new Error("Source aléatoire défaillante.");
  const cle = deriverCle(phrase, sel, iterations);
  // Awaited below; a plaintext that cannot be built must not leave it unhandled meanwhile.
  cle.catch(() => undefined);
  const texte = JSON.stringify(await construire());
  if (texte === undefined) throw new Error("Contenu de sauvegarde illisible.");
  const chiffre = await sousSysteme().encrypt({ name: "AES-GCM", iv, tagLength: 128 }, await cle, new TextEncoder().encode(texte));
  return { iterations, sel, iv, donnees: new Uint8Array(chiffre) };
}

/** As `chiffrerOctets`, with the bytes as lists of numbers (the envelope as it is written). */
export async function chiffrerSauvegarde(
  clair: unknown,
  phrase: string,
  iterations: number = ITERATIONS_SAUVEGARDE,
  tirage: Tirage = tirageCryptographique,
): Promise<BackupEnvelope> {
  const e = await chiffrerOctets(clair, phrase, iterations, tirage);
  return {
    version: 1,
    algorithme: "AES-256-GCM",
    kdf: "PBKDF2-SHA-256",
    iterations: e.iterations,
    sel: Array.from(e.sel),
    iv: Array.from(e.iv),
    donnees: Array.from(e.donnees),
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

const ASCII = new TextEncoder();

/** "    {n}" for each byte value, as ASCII. */
const LIGNES_OCTETS: readonly Uint8Array[] = Array.from({ length: 256 }, (_, n) => ASCII.encode(`    ${n}`));

/**
 * The file bytes of a version 1 envelope, exactly as `serialiserEnveloppe` writes its text, built
 * straight from the byte arrays: a backup of tens of megabytes is written many times faster than
 * through lists of numbers and JSON.
 */
export function octetsEnveloppe(e: EnveloppeOctets): Uint8Array<ArrayBuffer> {
  const entete = (nom: string, dernier: boolean, v: Uint8Array): [Uint8Array, Uint8Array, Uint8Array] => {
    const fin = dernier ? "\n}" : ",\n";
    return v.length === 0
      ? [ASCII.encode(`  "${nom}": [`), v, ASCII.encode(`]${fin}`)]
      : [ASCII.encode(`  "${nom}": [\n`), v, ASCII.encode(`\n  ]${fin}`)];
  };
  const debut = ASCII.encode(
    `{\n  "version": 1,\n  "algorithme": "AES-256-GCM",\n  "kdf": "PBKDF2-SHA-256",\n  "iterations": ${JSON.stringify(e.iterations)},\n`,
  );
  const parties = [entete("sel", false, e.sel), entete("iv", false, e.iv), entete("donnees", true, e.donnees)];
  let longueur = debut.length;
  for (const [avant, v, apres] of parties) {
    longueur += avant.length + apres.length + (v.length > 0 ? 2 * (v.length - 1) : 0);
    for (let i = 0; i < v.length; i++) longueur += LIGNES_OCTETS[v[i]].length;
  }
  const sortie = new Uint8Array(new ArrayBuffer(longueur));
  sortie.set(debut);
  let p = debut.length;
  for (const [avant, v, apres] of parties) {
    sortie.set(avant, p);
    p += avant.length;
    for (let i = 0; i < v.length; i++) {
      if (i > 0) {
        sortie[p++] = 0x2c; // ","
        sortie[p++] = 0x0a;
      }
      const ligne = LIGNES_OCTETS[v[i]];
      for (let k = 0; k < ligne.length; k++) sortie[p++] = ligne[k];
    }
    sortie.set(apres, p);
    p += apres.length;
  }
  return sortie;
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

/** The iteration count an envelope asks for: missing or zero means 600 000; outside 100 000 – 10 000 000 is refused. */
function iterationsLues(valeur: unknown): number {
  if (valeur === undefined || valeur === null || valeur === 0) return ITERATIONS_SAUVEGARDE;
  if (typeof valeur !== "number" || !Number.isSafeInteger(valeur) || valeur < ITERATIONS_MIN_LUES || valeur > ITERATIONS_MAX_LUES) {
    throw new Error("Enveloppe invalide : nombre d'itérations.");
  }
  return valeur;
}

function enveloppeLue(iterations: unknown, sel: Uint8Array<ArrayBuffer>, iv: Uint8Array<ArrayBuffer>, donnees: Uint8Array<ArrayBuffer>): EnveloppeLue {
  const lue = { iterations: iterationsLues(iterations), sel, iv, donnees };
  if (donnees.length < OCTETS_TAG) throw new Error("Enveloppe invalide : données tronquées.");
  if (sel.length !== OCTETS_SEL) throw new Error(`Enveloppe invalide : sel de longueur ${sel.length}.`);
  if (iv.length !== OCTETS_IV) throw new Error(`Enveloppe invalide : iv de longueur ${iv.length}.`);
  return lue;
}

/**
 * Reads an envelope from parsed JSON. `version`, `algorithme` and `kdf` are not examined; a missing
 * or zero `iterations` means 600 000, and any other count outside 100 000 – 10 000 000 is refused.
 * Anything else that cannot be an envelope is refused.
 */
export function lireEnveloppe(brut: unknown): EnveloppeLue {
  if (!brut || typeof brut !== "object" || Array.isArray(brut)) throw new Error("Enveloppe invalide : objet attendu.");
  const e = brut as { [cle: string]: unknown };
  const iterations = iterationsLues(e.iterations);
  const donnees = octets(e.donnees, null, "donnees");
  if (donnees.length < OCTETS_TAG) throw new Error("Enveloppe invalide : données tronquées.");
  return enveloppeLue(iterations, octets(e.sel, OCTETS_SEL, "sel"), octets(e.iv, OCTETS_IV, "iv"), donnees);
}

const ENTETE_ECRITE = /^\{\n {2}"version": 1,\n {2}"algorithme": "AES-256-GCM",\n {2}"kdf": "PBKDF2-SHA-256",\n {2}"iterations": (0|[1-9][0-9]{0,15}),\n/;

/**
 * The bytes of one array as `serialiserEnveloppe` writes it, from `p` (its opening line, then one
 * "    {n}" line per byte), with the position after its closing line; null on any other layout.
 */
function tableauEcrit(texte: string, p: number, nom: string, dernier: boolean): { octets: Uint8Array<ArrayBuffer>; suite: number } | null {
  const ouverture = `  "${nom}": [`;
  const fin = dernier ? "\n}" : ",\n";
  if (!texte.startsWith(ouverture, p)) return null;
  p += ouverture.length;
  if (texte.startsWith(`]${fin}`, p)) return { octets: new Uint8Array(new ArrayBuffer(0)), suite: p + 1 + fin.length };
  // Each byte takes at least six characters: a line break, four spaces, a digit.
  const tampon = new Uint8Array(Math.floor((texte.length - p) / 6) + 1);
  let n = 0;
  for (;;) {
    if (texte.charCodeAt(p) !== 10 || !texte.startsWith("    ", p + 1)) return null;
    p += 5;
    let chiffre = texte.charCodeAt(p) - 48;
    if (!(chiffre >= 0 && chiffre <= 9)) return null;
    let v = chiffre;
    p++;
    for (let k = 0; k < 2 && v !== 0; k++) {
      chiffre = texte.charCodeAt(p) - 48;
      if (!(chiffre >= 0 && chiffre <= 9)) break;
      v = v * 10 + chiffre;
      p++;
    }
    if (v > 255) return null;
    tampon[n++] = v;
    if (texte.charCodeAt(p) !== 44) break;
    p++;
  }
  const fermeture = `\n  ]${fin}`;
  if (!texte.startsWith(fermeture, p)) return null;
  return { octets: copie(tampon.subarray(0, n)), suite: p + fermeture.length };
}

/** The head of a file laid out as this application writes it: iteration count, salt and IV, and where `donnees` begins; null otherwise. */
function teteEcrite(texte: string): { iterations: number; sel: Uint8Array<ArrayBuffer>; iv: Uint8Array<ArrayBuffer>; suite: number } | null {
  const entete = ENTETE_ECRITE.exec(texte);
  if (!entete) return null;
  const sel = tableauEcrit(texte, entete[0].length, "sel", false);
  const iv = sel && tableauEcrit(texte, sel.suite, "iv", false);
  if (!sel || !iv) return null;
  return { iterations: Number(entete[1]), sel: sel.octets, iv: iv.octets, suite: iv.suite };
}

/** The `donnees` of a written file from its head, when the layout holds to the end of the text; null otherwise. */
function donneesEcrites(texte: string, suite: number): Uint8Array<ArrayBuffer> | null {
  const donnees = tableauEcrit(texte, suite, "donnees", true);
  return donnees && donnees.suite === texte.length ? donnees.octets : null;
}

/** The envelope of a file laid out exactly as this application writes it, read without JSON; null otherwise. */
function lireEnveloppeEcrite(texte: string): EnveloppeLue | null {
  const tete = teteEcrite(texte);
  const donnees = tete && donneesEcrites(texte, tete.suite);
  if (!tete || !donnees) return null;
  return enveloppeLue(tete.iterations, tete.sel, tete.iv, donnees);
}

/**
 * Reads the envelope of a backup file's text. A file laid out as this application writes it is
 * read straight from its text (tens of megabytes of one-byte lines parse many times faster so);
 * any other JSON goes through `lireEnveloppe`, with the same outcome.
 */
export function lireEnveloppeTexte(texte: string): EnveloppeLue {
  return lireEnveloppeEcrite(texte) ?? lireEnveloppe(JSON.parse(texte));
}

async function dechiffrerLue(lue: EnveloppeLue, phrase: string): Promise<unknown> {
  const cle = await deriverCle(phrase, lue.sel, lue.iterations);
  const clair = await sousSysteme().decrypt({ name: "AES-GCM", iv: lue.iv, tagLength: 128 }, cle, lue.donnees);
  return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(clair));
}

/** Decrypts an envelope and parses the plaintext; rejects on a bad envelope, a tag mismatch or text that is not JSON. */
export async function dechiffrerSauvegarde(enveloppe: unknown, phrase: string): Promise<unknown> {
  return dechiffrerLue(lireEnveloppe(enveloppe), phrase);
}

/**
 * As `dechiffrerSauvegarde`, from the file's text; rejects on text that is not JSON too. In a file
 * laid out as this application writes it, the salt stands before the encrypted bytes: the key is
 * derived while they are read.
 */
export async function dechiffrerTexteSauvegarde(texte: string, phrase: string): Promise<unknown> {
  const tete = teteEcrite(texte);
  if (!tete) return dechiffrerLue(lireEnveloppeTexte(texte), phrase);
  // The same checks as a whole read makes, before any key is derived.
  const verifiee = enveloppeLue(tete.iterations, tete.sel, tete.iv, new Uint8Array(new ArrayBuffer(OCTETS_TAG)));
  const cle = deriverCle(phrase, verifiee.sel, verifiee.iterations);
  // Awaited below; a file that turns out unreadable must not leave it unhandled meanwhile.
  cle.catch(() => undefined);
  const donnees = donneesEcrites(texte, tete.suite);
  if (!donnees) return dechiffrerLue(lireEnveloppeTexte(texte), phrase);
  const lue = enveloppeLue(verifiee.iterations, verifiee.sel, verifiee.iv, donnees);
  const clair = await sousSysteme().decrypt({ name: "AES-GCM", iv: lue.iv, tagLength: 128 }, await cle, lue.donnees);
  return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(clair));
}
