// The offline queue of a collaborator's browser (local storage, outlives sign-out and closing the
// browser, not tied to an account), the building of a change, and the overlay of queued changes
// on the tables read from the owner's server.

import { CATALOGUE, TABLES_MODULES } from "../../engine/registres/catalogue";
import { ecrireCle, lireCle } from "../../engine/commun/stockage";
import type { Mutation } from "./api";

export const CLE_FILE_HORS_LIGNE = "kalixo-wifi-offline-queue";

export type FicheDistante = { [cle: string]: unknown };
export type TablesDistantes = { [table: string]: FicheDistante[] };

function estObjet(v: unknown): v is { [cle: string]: unknown } {
  return !!v && typeof v === "object" && !Array.isArray(v);
}

/** The queue as stored; unreadable content counts as empty, entries that are not objects are dropped. */
export function lireFile(): Mutation[] {
  const brut = lireCle("local", CLE_FILE_HORS_LIGNE);
  if (!brut) return [];
  try {
    const liste: unknown = JSON.parse(brut);
    return Array.isArray(liste) ? (liste.filter(estObjet) as unknown as Mutation[]) : [];
  } catch {
    return [];
  }
}

export function ecrireFile(file: readonly Mutation[]): void {
  ecrireCle("local", CLE_FILE_HORS_LIGNE, JSON.stringify(file));
}

/** Puts a change last in the queue, after removing any queued one with the same operation id. */
export function mettreEnFile(mutation: Mutation): Mutation[] {
  const file = [...lireFile().filter((m) => m.op_uuid !== mutation.op_uuid), mutation];
  ecrireFile(file);
  return file;
}

/**
 * Removes the given operations from the queue as it stands now (it may have grown meanwhile:
 * what was added after a replay started stays, in its order).
 */
export function retirerDeFile(faites: ReadonlySet<string>): Mutation[] {
  const file = lireFile().filter((m) => !faites.has(m.op_uuid));
  ecrireFile(file);
  return file;
}

/** Removes every queued upsert of that table whose record has that id. */
export function retirerFicheDeFile(table: string, id: string): Mutation[] {
  const file = lireFile().filter((m) => !(m.table === table && estObjet(m.record) && m.record.id === id));
  ecrireFile(file);
  return file;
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
