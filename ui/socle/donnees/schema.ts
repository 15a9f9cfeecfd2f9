// The database schema and handle: the stores of version 1, the rows they hold, and the one helper
// through which code outside this room runs several writes as one transaction.
import { Dexie, type DBCore, type DBCoreMutateRequest, type Middleware, type Table } from "dexie";
import { CATALOGUE, TABLES_MODULES } from "../registres/catalogue";
import type { ModuleDefinition } from "../registres/catalogue-types";
import { IDENTIFIANT_PAQUET } from "../commun/appareil";

export const NOM_BASE = `kalixo_${IDENTIFIANT_PAQUET.replace(/[^A-Za-z0-9]/g, "_")}`;
export const VERSION_BASE = 1;

/** One row of a module store: the field values plus the bookkeeping keys. */
export interface Enregistrement {
  [cle: string]: unknown;
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_formation: boolean;
  est_exemple?: boolean;
}

/** Deletion marker, kept in `meta` "tombstones_sync" (at most the last 2000, oldest first). */
export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

export interface JournalEntry {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

export interface Account {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: string;
  sel_hex: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  cree_le: string;
}

export interface LigneCleValeur {
  cle: string;
  valeur: unknown;
}

export interface LigneFormation {
  [cle: string]: unknown;
  id: string;
}

// ---------------------------------------------------------------- schema

/** Index list of a module store: id, cree_le, est_exemple, est_formation, the first four columns; no empty or repeated names. */
export function indexModule(module: ModuleDefinition): string[] {
  const noms = ["id", "cree_le", "est_exemple", "est_formation", ...module.colonnes.slice(0, 4)];
  const vus = new Set<string>();
  return noms.filter((n) => {
    if (!n || vus.has(n)) return false;
    vus.add(n);
    return true;
  });
}

/** Every store of version 1 with its primary key first, then its indexes. */
export function schemaBase(): { [store: string]: string } {
  const schema: { [store: string]: string } = {
    comptes: "id, identifiant, role, actif",
    parametres: "cle",
    journal: "id, horodatage, action, cible",
    meta: "cle",
    formation: "id, apprenant_id, module_id, etat",
  };
  for (const m of CATALOGUE) schema[m.table] = indexModule(m).join(", ");
  return schema;
}

// ---------------------------------------------------------------- change counter

// Raised by every write request to the stores that make up the data handed to other devices
// (module stores, accounts, settings, meta), whoever makes it. Readers that build something
// costly from those stores keep the value they built from, and build again only when it moved;
// the keys each write named are kept too, so that such a reader can read again just those rows.
const STORES_NON_SUIVIS = new Set(["journal", "formation"]);
let generation = 0;
/** Value of `generation` at the last write to each store. */
const derniereEcriture = new Map<string, number>();
/** Value of `generation` when the database handle last changed (every store counts as written). */
let ouverture = 0;

/** The keys written by one write request; null when it may have touched any row (a range). */
interface Ecriture {
  generation: number;
  cles: readonly unknown[] | null;
}

/** Keys kept per store; beyond that the oldest writes are forgotten and count as "anything". */
export const MAX_CLES_SUIVIES = 20000;

/** Per store: the recent writes, oldest first, and the generation before which nothing is known. */
const ecritures = new Map<string, { liste: Ecriture[]; cles: number; plancher: number }>();

function noterEcriture(store: string, cles: readonly unknown[] | null): void {
  generation++;
  derniereEcriture.set(store, generation);
  let suivi = ecritures.get(store);
  if (!suivi) ecritures.set(store, (suivi = { liste: [], cles: 0, plancher: 0 }));
  suivi.liste.push({ generation, cles });
  suivi.cles += cles?.length ?? 0;
  while (suivi.cles > MAX_CLES_SUIVIES && suivi.liste.length > 0) {
    const oubliee = suivi.liste.shift() as Ecriture;
    suivi.cles -= oubliee.cles?.length ?? 0;
    suivi.plancher = oubliee.generation;
  }
}

/**
 * A number that changes whenever the shared data may have changed: of one store when `store`
 * is given, of all of them otherwise.
 */
export function generationDonnees(store?: string): number {
  if (store === undefined) return generation;
  return Math.max(derniereEcriture.get(store) ?? 0, ouverture);
}

// Pages of the same origin tell each other which stores they write, so that what one keeps in
// memory from a store is not taken as current after another page wrote it.
const canalEcritures: BroadcastChannel | null = typeof BroadcastChannel === "undefined" ? null : new BroadcastChannel(`${NOM_BASE}-ecritures`);
if (canalEcritures) {
  canalEcritures.onmessage = (m: MessageEvent<unknown>) => {
    if (typeof m.data === "string" && !STORES_NON_SUIVIS.has(m.data)) noterEcriture(m.data, null);
  };
  // Node (tests) would otherwise wait on the open channel before exiting.
  (canalEcritures as { unref?: () => void }).unref?.();
}

/**
 * The primary keys of `store` written since its counter read `depuis` (see generationDonnees);
 * null when that cannot be told (the handle changed, a range was deleted or cleared, or the
 * writes are too old to be remembered): then any row may have changed.
 */
export function clesEcritesDepuis(store: string, depuis: number): Set<unknown> | null {
  if (depuis < ouverture) return null;
  const suivi = ecritures.get(store);
  const cles = new Set<unknown>();
  if (!suivi) return cles;
  if (depuis < suivi.plancher) return null;
  for (let i = suivi.liste.length - 1; i >= 0 && suivi.liste[i].generation > depuis; i--) {
    const e = suivi.liste[i].cles;
    if (e === null) return null;
    for (const c of e) cles.add(c);
  }
  return cles;
}

/** The keys a write request names; null when it is a range or its keys cannot be told. */
function clesDeRequete(requete: DBCoreMutateRequest, extraire: ((valeur: unknown) => unknown) | null): unknown[] | null {
  if (requete.type === "deleteRange") return null;
  if (requete.type === "delete") return [...requete.keys];
  const cles: unknown[] = [];
  if (requete.keys) cles.push(...requete.keys);
  else if (requete.values.length > 0) {
    if (!extraire) return null;
    for (const v of requete.values) cles.push(extraire(v));
  }
  if (requete.type === "put" && requete.updates) cles.push(...requete.updates.keys);
  return cles;
}

const compteurModifications: Middleware<DBCore> = {
  stack: "dbcore",
  name: "compteur-modifications",
  create: (bas) => ({
    ...bas,
    table: (nom) => {
      const table = bas.table(nom);
      if (STORES_NON_SUIVIS.has(nom)) return table;
      const extraire = table.schema.primaryKey.extractKey;
      return {
        ...table,
        mutate: (requete) => {
          noterEcriture(nom, clesDeRequete(requete, extraire));
          canalEcritures?.postMessage(nom);
          return table.mutate(requete);
        },
      };
    },
  }),
};

export class BaseNidora extends Dexie {
  comptes!: Table<Account, string>;
  parametres!: Table<LigneCleValeur, string>;
  journal!: Table<JournalEntry, string>;
  meta!: Table<LigneCleValeur, string>;
  formation!: Table<LigneFormation, string>;

  constructor() {
    super(NOM_BASE);
    this.version(VERSION_BASE).stores(schemaBase());
    this.use(compteurModifications);
  }

  /** The store of a module, by its `table` name; an unknown name is refused. */
  module(table: string): Table<Enregistrement, string> {
    if (!TABLES_MODULES.includes(table)) throw new Error(`Table inconnue : ${table}`);
    return this.table(table);
  }
}

let instance: BaseNidora | null = null;

/** The page's database, opened on first use and kept open. */
export function base(): BaseNidora {
  if (!instance) {
    instance = new BaseNidora();
    ouverture = ++generation;
  }
  return instance;
}

/** Closes the database; the next call to base() opens it again. */
export function fermerBase(): void {
  instance?.close();
  instance = null;
  ouverture = ++generation;
}

/** Closes and deletes the whole database (tests, full reset). */
export async function supprimerBase(): Promise<void> {
  fermerBase();
  await Dexie.delete(NOM_BASE);
}

/** Stores of the database other than the module stores. */
export type StoreFixe = "comptes" | "parametres" | "journal" | "meta" | "formation";

/**
 * Runs `travail` in one read-write transaction over the named stores (fixed stores by name, module
 * stores by their `table`): every write made inside, through the accessors of this room included,
 * is kept or dropped together. Inside, await database operations only.
 */
export function enTransaction<T>(stores: readonly (StoreFixe | string)[], travail: () => Promise<T>): Promise<T> {
  const db = base();
  const tables = stores.map((nom) => (TABLES_MODULES.includes(nom) ? db.module(nom) : db.table(nom)));
  return db.transaction("rw", tables, travail);
}

/**
 * Runs `fn` in one transaction over every store but `formation`: the operations of the data layer
 * called inside it join it, so that they all apply or none does. `fn` must await nothing but
 * the database.
 */
export function transactionDonnees<T>(mode: "r" | "rw", fn: () => Promise<T>): Promise<T> {
  const db = base();
  const stores = [db.comptes, db.parametres, db.journal, db.meta, ...TABLES_MODULES.map((t) => db.module(t))];
  return db.transaction(mode, stores, fn);
}
