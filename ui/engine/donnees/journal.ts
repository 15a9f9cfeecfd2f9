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

/** SHA-256 of the chain text, in lower-case hex. */
export function empreinteEntree(e: ContenuEntree): string {
  return enHex(sha256(new TextEncoder().encode(texteChaine(e))));
}

/** Checks entries given in journal order; reports the first broken link. */
export function verifierEntrees(entrees: readonly JournalEntry[]): ResultatVerification {
  let attendu = HASH_ZERO;
  for (let i = 0; i < entrees.length; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu || empreinteEntree(e) !== e.hash_courant) {
      return { intact: false, total: entrees.length, anomalieIndex: i };
    }
    attendu = e.hash_courant;
  }
  return { intact: true, total: entrees.length };
}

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

/** Reads the whole journal in one read and checks the chain. */
export async function verifierJournal(): Promise<ResultatVerification> {
  const entrees = await base().journal.orderBy("horodatage").toArray();
  return verifierEntrees(entrees);
}

/** The n entries that come last in journal order, newest first. */
export function derniersJournal(n: number): Promise<JournalEntry[]> {
  return base().journal.orderBy("horodatage").reverse().limit(Math.max(0, Math.trunc(n))).toArray();
}
