// The audit journal: append-only entries chained by SHA-256.
// Chain text = hash_precedent|horodatage|utilisateur|action|cible|details (UTF-8, nothing escaped);
// hash_courant = its SHA-256 in lower-case hex. Journal order = `horodatage`, then `id`.
//
// The digest is computed synchronously so that an append stays inside the caller's IndexedDB
// transaction: awaiting anything else than the database there (Web Crypto included) would let
// the transaction commit early and split a record write from its journal entry.
//
// Time stamps are kept strictly increasing in append order: when the clock does not move on
// (two appends in the same millisecond, or a clock set back), the entry takes the previous
// time stamp plus 1 ms. Otherwise two entries of the same millisecond would be ordered by their
// random ids, and the later one could sort before its own predecessor and break the chain.

import { sha256 } from "@noble/hashes/sha2.js";
import { base, type JournalEntry } from "./schema";
import { enHex, horodatageIso, maintenantMs, nouvelUuid } from "../commun/formats";

export type { JournalEntry } from "./schema";

export const HASH_ZERO = "0".repeat(64);

export interface ResultatVerification {
  intact: boolean;
  total: number;
  anomalieIndex?: number;
}

type ContenuEntree = Pick<JournalEntry, "hash_precedent" | "horodatage" | "utilisateur" | "action" | "cible" | "details">;

/** The six chained values joined by "|". */
export function texteChaine(e: ContenuEntree): string {
  return [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].map((v) => String(v)).join("|");
}

let tampon = new Uint8Array(1024);

/**
 * `texte` in UTF-8 (a lone surrogate as U+FFFD, as TextEncoder writes it), in a buffer used again
 * for the next text: checking thousands of entries then allocates nothing per entry.
 */
function utf8(texte: string): Uint8Array {
  if (tampon.length < texte.length * 3) tampon = new Uint8Array(texte.length * 3);
  const t = tampon;
  let n = 0;
  for (let i = 0; i < texte.length; i++) {
    let c = texte.charCodeAt(i);
    if (c < 0x80) {
      t[n++] = c;
    } else if (c < 0x800) {
      t[n++] = 0xc0 | (c >> 6);
      t[n++] = 0x80 | (c & 0x3f);
    } else {
      if (c >= 0xd800 && c <= 0xdfff) {
        const bas = i + 1 < texte.length ? texte.charCodeAt(i + 1) : 0;
        if (c <= 0xdbff && bas >= 0xdc00 && bas <= 0xdfff) {
          c = 0x10000 + ((c - 0xd800) << 10) + (bas - 0xdc00);
          i++;
          t[n++] = 0xf0 | (c >> 18);
          t[n++] = 0x80 | ((c >> 12) & 0x3f);
          t[n++] = 0x80 | ((c >> 6) & 0x3f);
          t[n++] = 0x80 | (c & 0x3f);
          continue;
        }
        c = 0xfffd;
      }
      t[n++] = 0xe0 | (c >> 12);
      t[n++] = 0x80 | ((c >> 6) & 0x3f);
      t[n++] = 0x80 | (c & 0x3f);
    }
  }
  return t.subarray(0, n);
}

/** SHA-256 of the chain text, in lower-case hex. */
export function empreinteEntree(e: ContenuEntree): string {
  return enHex(sha256(utf8(texteChaine(e))));
}

// The chain check hashes thousands of entries: one hasher is reset from a pristine one for each
// (no hasher, buffer or digest allocated per entry), and the digest is compared with the stored
// hex text byte by byte instead of being written out as text.
const hacheurVierge = sha256.create();
let hacheur = sha256.create();
const condensat = new Uint8Array(32);
const HEX = "0123456789abcdef";
const CODES_HEX = Uint16Array.from({ length: 16 }, (_, i) => HEX.charCodeAt(i));

/** True when the SHA-256 of the entry's chain text, in lower-case hex, is its `hash_courant`. */
function empreinteJuste(e: JournalEntry): boolean {
  const attendu: unknown = e.hash_courant;
  if (typeof attendu !== "string" || attendu.length !== 64) return false;
  hacheur = hacheurVierge._cloneInto(hacheur);
  hacheur.update(utf8(texteChaine(e)));
  hacheur.digestInto(condensat);
  for (let i = 0; i < 32; i++) {
    const o = condensat[i];
    if (attendu.charCodeAt(2 * i) !== CODES_HEX[o >> 4] || attendu.charCodeAt(2 * i + 1) !== CODES_HEX[o & 15]) return false;
  }
  return true;
}

/**
 * Checks the entries of `entrees` in order, the chain going on from `attendu` (the hash the first
 * one must name); returns the index of the first broken link, or -1 and the last hash.
 */
function verifierSuite(entrees: readonly JournalEntry[], attendu: string): { anomalie: number; attendu: string } {
  for (let i = 0; i < entrees.length; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu || !empreinteJuste(e)) return { anomalie: i, attendu };
    attendu = e.hash_courant;
  }
  return { anomalie: -1, attendu };
}

/** Checks entries given in journal order; reports the first broken link. */
export function verifierEntrees(entrees: readonly JournalEntry[]): ResultatVerification {
  const { anomalie } = verifierSuite(entrees, HASH_ZERO);
  return anomalie < 0 ? { intact: true, total: entrees.length } : { intact: false, total: entrees.length, anomalieIndex: anomalie };
}

/** Entries read at a time by the chain check. */
export const PAQUET_VERIFICATION = 500;

function horodatageSuivant(precedent: string | undefined): string {
  const maintenant = maintenantMs();
  const dernier = precedent ? Date.parse(precedent) : Number.NaN;
  return horodatageIso(Number.isFinite(dernier) && maintenant <= dernier ? dernier + 1 : maintenant);
}

/**
 * Appends one entry and returns it. Inside a read-write transaction that covers `journal`
 * it joins that transaction; elsewhere it runs in its own. An empty user counts as "proprietaire".
 */
export function ajouterJournal(utilisateur: string, action: string, cible: string, details: string): Promise<JournalEntry> {
  const db = base();
  return db.transaction("rw", db.journal, async () => {
    const dernier = await db.journal.orderBy("horodatage").last();
    const contenu: ContenuEntree = {
      hash_precedent: dernier?.hash_courant ?? HASH_ZERO,
      horodatage: horodatageSuivant(dernier?.horodatage),
      utilisateur: utilisateur === "" || utilisateur == null ? "proprietaire" : String(utilisateur),
      action: String(action),
      cible: String(cible),
      details: String(details),
    };
    const entree: JournalEntry = { id: nouvelUuid(), ...contenu, hash_courant: empreinteEntree(contenu) };
    await db.journal.add(entree);
    return entree;
  });
}

/** The database's order of two keys (strings, the usual case, compared here directly). */
function comparerCles(a: unknown, b: unknown): number {
  if (typeof a === "string" && typeof b === "string") return a < b ? -1 : a > b ? 1 : 0;
  return indexedDB.cmp(a, b);
}

/** Whether `v` can be a key, that is whether the `horodatage` index lists an entry holding it. */
function estCle(v: unknown): boolean {
  if (typeof v === "string") return true;
  try {
    indexedDB.cmp(v, v);
    return true;
  } catch {
    return false;
  }
}

/**
 * Reads the whole journal in one read transaction and checks the chain.
 *
 * The store is read in its key order, by slices of `paquet` entries, each slice starting just
 * after the last key of the one before; the next slice is asked for before the current one is
 * hashed, so that the database reads while the page hashes. Reading the store itself costs the
 * database much less than reading it through the `horodatage` index, and much less in small
 * slices than in large ones. Whether each entry's digest matches its contents does not depend
 * on the order, so it is settled as the entry comes; once every entry is in, they are put in
 * journal order (`horodatage`, then `id`, as the index orders them; an entry whose time stamp the
 * index cannot hold is left out, as the index leaves it out) and the links are followed.
 * Everything checked is what the store held in that one transaction: nothing is taken from
 * memory kept from an earlier read.
 */
export async function verifierJournal(paquet = PAQUET_VERIFICATION): Promise<ResultatVerification> {
  const db = base();
  const taille = Math.max(1, Math.trunc(paquet));
  const entrees: JournalEntry[] = [];
  const justes: boolean[] = [];
  await db.transaction("r", db.journal, async () => {
    const lire = (apres: string | undefined) =>
      (apres === undefined ? db.journal.toCollection() : db.journal.where(":id").above(apres)).limit(taille).toArray();
    let enCours = lire(undefined);
    for (;;) {
      const lues = await enCours;
      if (lues.length === 0) return;
      if (lues.length === taille) enCours = lire(lues[lues.length - 1].id);
      for (const e of lues) {
        entrees.push(e);
        justes.push(empreinteJuste(e));
      }
      if (lues.length < taille) return;
    }
  });
  const ordre: number[] = [];
  for (let i = 0; i < entrees.length; i++) if (estCle(entrees[i].horodatage)) ordre.push(i);
  ordre.sort((a, b) => comparerCles(entrees[a].horodatage, entrees[b].horodatage) || comparerCles(entrees[a].id, entrees[b].id));
  let attendu = HASH_ZERO;
  for (let i = 0; i < ordre.length; i++) {
    const k = ordre[i];
    const e = entrees[k];
    if (e.hash_precedent !== attendu || !justes[k]) return { intact: false, total: entrees.length, anomalieIndex: i };
    attendu = e.hash_courant;
  }
  return { intact: true, total: ordre.length };
}

/** The n entries that come last in journal order, newest first. */
export function derniersJournal(n: number): Promise<JournalEntry[]> {
  return base().journal.orderBy("horodatage").reverse().limit(Math.max(0, Math.trunc(n))).toArray();
}
