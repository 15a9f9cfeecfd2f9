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

/**
 * Checks the entries of `entrees` in order, the chain going on from `attendu` (the hash the first
 * one must name); returns the index of the first broken link, or -1 and the last hash.
 */
function verifierSuite(entrees: readonly JournalEntry[], attendu: string): { anomalie: number; attendu: string } {
  for (let i = 0; i < entrees.length; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu || empreinteEntree(e) !== e.hash_courant) return { anomalie: i, attendu };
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
export const PAQUET_VERIFICATION = 2000;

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

/**
 * Reads the whole journal, in journal order, in one read transaction and checks the chain. The
 * entries come in slices: the next slice is asked for before the current one is hashed, so that
 * the database reads while the page hashes.
 */
export async function verifierJournal(paquet = PAQUET_VERIFICATION): Promise<ResultatVerification> {
  const db = base();
  return db.transaction("r", db.journal, async () => {
    // A slice starts at the last time stamp of the one before; the entries of that time stamp
    // already checked (journal order within a time stamp is by id) are skipped.
    const lire = (depuis: string | null, dejaVues: number) =>
      (depuis === null ? db.journal.orderBy("horodatage") : db.journal.where("horodatage").aboveOrEqual(depuis))
        .limit(dejaVues + paquet)
        .toArray()
        .then((lues) => lues.slice(dejaVues));
    let attendu = HASH_ZERO;
    let total = 0;
    let enCours = lire(null, 0);
    let depuis: string | null = null;
    let dejaVues = 0;
    for (;;) {
      const entrees = await enCours;
      if (entrees.length === 0) return { intact: true, total };
      const derniere = entrees[entrees.length - 1].horodatage;
      let memes = 0;
      while (memes < entrees.length && entrees[entrees.length - 1 - memes].horodatage === derniere) memes++;
      dejaVues = depuis === derniere ? dejaVues + memes : memes;
      depuis = derniere;
      enCours = lire(depuis, dejaVues);
      const suite = verifierSuite(entrees, attendu);
      if (suite.anomalie >= 0) {
        await enCours;
        return { intact: false, total: await db.journal.count(), anomalieIndex: total + suite.anomalie };
      }
      attendu = suite.attendu;
      total += entrees.length;
    }
  });
}

/** The n entries that come last in journal order, newest first. */
export function derniersJournal(n: number): Promise<JournalEntry[]> {
  return base().journal.orderBy("horodatage").reverse().limit(Math.max(0, Math.trunc(n))).toArray();
}
