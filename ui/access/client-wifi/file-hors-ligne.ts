// The offline queue of a collaborator's browser (local storage, outlives sign-out and closing the
// browser), the building of a change, and the overlay of queued changes on the tables read from
// the owner's server. Each queued change carries the `id` of the account that made it: only that
// account sends it, whoever else signs in on the same browser meanwhile.

import { CATALOGUE, TABLES_MODULES } from "../../socle/registres/catalogue";
import { ecrireCle, lireCle } from "../../socle/commun/stockage";
import type { Mutation } from "./api";
import { estObjet } from "../../socle/commun/objets";

export const CLE_FILE_HORS_LIGNE = "kalixo-wifi-offline-queue";

export type FicheDistante = { [cle: string]: unknown };
export type TablesDistantes = { [table: string]: FicheDistante[] };

/** The queue as stored; unreadable content counts as empty, entries that are not objects are dropped. */
/**
 * One queued change: the change as it will be sent, and `compte_id`, the account that made it.
 * Entries left by an earlier version of the page have no `compte_id` (see `adopterAnciennes`).
 */
export type EntreeFile = Mutation & { compte_id?: string };

/** The whole queue as stored, every account's; unreadable content counts as empty, entries that are not objects are dropped. */
export function lireFile(): EntreeFile[] {
  const brut = lireCle("local", CLE_FILE_HORS_LIGNE);
  if (!brut) return [];
  try {
    const liste: unknown = JSON.parse(brut);
    return Array.isArray(liste) ? (liste.filter(estObjet) as unknown as EntreeFile[]) : [];
  } catch {
    return [];
  }
}

export function ecrireFile(file: readonly EntreeFile[]): void {
  ecrireCle("local", CLE_FILE_HORS_LIGNE, JSON.stringify(file));
}

/** The changes this account made, in queue order (none without an account). */
export function fileDuCompte(compteId: string | null | undefined): EntreeFile[] {
  if (!compteId) return [];
  return lireFile().filter((m) => m.compte_id === compteId);
}

/** The change as sent to the server: the queue's own tag left out. */
export function aEnvoyer(entree: EntreeFile): Mutation {
  const { compte_id: _compte, ...mutation } = entree;
  return mutation;
}

/**
 * Puts a change of this account last in the queue, after removing any queued one of the same
 * account with the same operation id. Returns this account's queue.
 */
export function mettreEnFile(mutation: Mutation, compteId: string): EntreeFile[] {
  const entree: EntreeFile = { ...aEnvoyer(mutation), compte_id: compteId };
  const file = [...lireFile().filter((m) => !(m.compte_id === compteId && m.op_uuid === mutation.op_uuid)), entree];
  ecrireFile(file);
  return file.filter((m) => m.compte_id === compteId);
}

/**
 * Removes this account's given operations from the queue as it stands now (it may have grown
 * meanwhile: what was added after a replay started stays, in its order). Returns this account's queue.
 */
export function retirerDeFile(faites: ReadonlySet<string>, compteId: string): EntreeFile[] {
  const file = lireFile().filter((m) => !(m.compte_id === compteId && faites.has(m.op_uuid)));
  ecrireFile(file);
  return file.filter((m) => m.compte_id === compteId);
}

/** Removes every upsert of that table whose record has that id, among this account's changes. */
export function retirerFicheDeFile(table: string, id: string, compteId: string): EntreeFile[] {
  const file = lireFile().filter((m) => !(m.compte_id === compteId && m.table === table && estObjet(m.record) && m.record.id === id));
  ecrireFile(file);
  return file.filter((m) => m.compte_id === compteId);
}

/**
 * Changes queued by an earlier version of the page carry no account. The page then promised them
 * to whichever account signed in next; that account takes them over here, but only those its
 * role could have made (a reader makes no change, an operator no deletion), so that the changes
 * of an account with more rights are never refused, and dropped, under a weaker one's name.
 * Those left wait, untagged, for an account that can.
 */
export function adopterAnciennes(compteId: string, droits: { peutEcrire: boolean; peutSupprimer: boolean }): void {
  const file = lireFile();
  let change = false;
  const nouvelle = file.map((m) => {
    if (typeof m.compte_id === "string" && m.compte_id !== "") return m;
    const permis = m.type === "delete" ? droits.peutSupprimer : droits.peutEcrire;
    if (!permis) return m;
    change = true;
    return { ...aEnvoyer(m), compte_id: compteId };
  });
  if (change) ecrireFile(nouvelle);
}

export interface DemandeEcriture {
  type: "upsert" | "delete";
  table: string;
  record?: FicheDistante;
  id?: string;
  base_version?: number;
}

/** The change as sent: the record's operation id or a new one; keys without a value left out. */
export function construireMutation(d: DemandeEcriture, nouvelId: () => string, maintenantIso: string): Mutation {
  const op = d.record && typeof d.record.op_uuid === "string" && d.record.op_uuid !== "" ? d.record.op_uuid : nouvelId();
  const m: Mutation = { op_uuid: op, type: d.type, table: d.table };
  if (d.type === "upsert" && d.record) m.record = d.record;
  if (d.type === "delete" && d.id !== undefined) m.id = d.id;
  if (d.type === "upsert" && typeof d.base_version === "number" && Number.isFinite(d.base_version)) m.base_version = d.base_version;
  m.cree_le = maintenantIso;
  return m;
}

/** Lays one change over the tables, in place: an upsert replaces its row or goes first; a delete removes it. */
function poser(tables: TablesDistantes, m: Mutation): void {
  const lignes = tables[m.table];
  if (!lignes) return;
  if (m.type === "upsert" && estObjet(m.record)) {
    const i = lignes.findIndex((l) => l.id === m.record!.id);
    if (i >= 0) lignes[i] = m.record;
    else lignes.unshift(m.record);
  } else if (m.type === "delete") {
    tables[m.table] = lignes.filter((l) => l.id !== m.id);
  }
}

/**
 * The tables shown on a collaborator's browser: for every module table a copy of the server's
 * list (empty when missing), then the queued changes laid over it in queue order.
 */
export function superposer(tablesServeur: unknown, file: readonly Mutation[]): TablesDistantes {
  const source = estObjet(tablesServeur) ? tablesServeur : {};
  const tables: TablesDistantes = {};
  for (const t of TABLES_MODULES) {
    const liste = source[t];
    tables[t] = Array.isArray(liste) ? liste.filter(estObjet) : [];
  }
  for (const m of file) poser(tables, m);
  return tables;
}

/** The same tables with one more change laid over them (a new object; the input is untouched). */
export function poserUne(tables: TablesDistantes, m: Mutation): TablesDistantes {
  const copie: TablesDistantes = {};
  for (const [t, lignes] of Object.entries(tables)) copie[t] = [...lignes];
  poser(copie, m);
  return copie;
}

/** Records per module `id`, training records left out (the home counters). */
export function compterTables(tables: TablesDistantes): { [moduleId: string]: number } {
  const n: { [moduleId: string]: number } = {};
  for (const m of CATALOGUE) n[m.id] = (tables[m.table] ?? []).filter((l) => l.est_formation !== true).length;
  return n;
}
