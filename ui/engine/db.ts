// The local database: the one module that declares the Dexie schema and touches the stores.
// Screens and other modules call the operations below, never Dexie directly.
//
// Record operations (each journals itself, see journal.ts):
//   ecrireEnregistrement(table, valeurs, utilisateur, formation?) → Enregistrement   versioned, idempotent upsert
//   supprimerEnregistrements(table, ids, utilisateur)             → number           grouped delete + markers
//   lireMarqueurs()                                               → Tombstone[]      deletion markers
//   fusionnerMarqueurs(marqueurs)                                 → Tombstone[]      merge received markers
//   appliquerMarqueurs(marqueurs, utilisateur)                    → number           delete rows named by markers
//   chargerExemples(utilisateur)                                  → number           the 15 example rows
//   effacerExemples(utilisateur)                                  → number           remove example rows
//   restaurerTables(sauvegarde, utilisateur)                      → ResultatRestauration
// Plain accessors (no journal entry):
//   listerTable(table) / compterTable(table) / lireLigne(table, id)   module stores (whole-table reads)
//   listerComptes() / lireCompte(id) / ecrireCompte(compte)            `comptes`
//   lireParametre(cle) / ecrireParametre(cle, valeur)                  `parametres` ({cle, valeur})
//   lireStructure() / ecrireStructure(structure)                       `parametres` "structure", merged over defaults
//   lireMeta(cle) / ecrireMeta(cle, valeur)                            `meta` ({cle, valeur})
//   listerFormation() / lireFormation(id) / ecrireFormation(ligne) / supprimerFormation(id)   `formation`
//   ecrireLignesTelles(table, lignes)                                  rows stored as given (sync packages)
// Database handle: base() opens on first use; fermerBase() / supprimerBase() for tests and resets.
// transactionDonnees(mode, fn) runs fn in one transaction over every store but `formation`.
// generationDonnees(store?) moves on at every write to a store other than `journal` and `formation`.
// The journal itself: ajouterJournal / verifierJournal / derniersJournal in journal.ts.

import { Dexie, type DBCore, type Middleware, type Table } from "dexie";
import { CATALOGUE, TABLES_MODULES, appliquerCalculs, type ModuleDefinition, type Valeurs } from "./catalogue";
import { horodatageIso, nouvelUuid } from "./formats";
import { ajouterJournal } from "./journal";
import { IDENTIFIANT_PAQUET } from "./appareil";
import { fusionnerStructure, type Structure } from "./structure";

export const NOM_BASE = `kalixo_${IDENTIFIANT_PAQUET.replace(/[^A-Za-z0-9]/g, "_")}`;
export const VERSION_BASE = 1;
export const CLE_MARQUEURS = "tombstones_sync";
export const MAX_MARQUEURS = 2000;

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

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  structure?: Structure;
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
// costly from those stores keep the value they built from, and build again only when it moved.
const STORES_NON_SUIVIS = new Set(["journal", "formation"]);
let generation = 0;
/** Value of `generation` at the last write to each store. */
const derniereEcriture = new Map<string, number>();
/** Value of `generation` when the database handle last changed (every store counts as written). */
let ouverture = 0;

/**
 * A number that changes whenever the shared data may have changed: of one store when `store`
 * is given, of all of them otherwise.
 */
export function generationDonnees(store?: string): number {
  if (store === undefined) return generation;
  return Math.max(derniereEcriture.get(store) ?? 0, ouverture);
}

const compteurModifications: Middleware<DBCore> = {
  stack: "dbcore",
  name: "compteur-modifications",
  create: (bas) => ({
    ...bas,
    table: (nom) => {
      const table = bas.table(nom);
      if (STORES_NON_SUIVIS.has(nom)) return table;
      return {
        ...table,
        mutate: (requete) => {
          generation++;
          derniereEcriture.set(nom, generation);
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

/**
 * Runs `fn` in one transaction over every store but `formation`: the operations of this module
 * called inside it join it, so that they all apply or none does. `fn` must await nothing but
 * the database.
 */
export function transactionDonnees<T>(mode: "r" | "rw", fn: () => Promise<T>): Promise<T> {
  const db = base();
  const stores = [db.comptes, db.parametres, db.journal, db.meta, ...TABLES_MODULES.map((t) => db.module(t))];
  return db.transaction(mode, stores, fn);
}

/** Closes and deletes the whole database (tests, full reset). */
export async function supprimerBase(): Promise<void> {
  fermerBase();
  await Dexie.delete(NOM_BASE);
}

// ---------------------------------------------------------------- deletion markers

function cleMarqueur(m: { table: unknown; id: unknown }): string {
  return `${String(m.table)}|${String(m.id)}`;
}

/** A received marker as a proper object; anything that is not an object is dropped. */
function normaliserMarqueur(brut: unknown): Tombstone | null {
  if (!brut || typeof brut !== "object" || Array.isArray(brut)) return null;
  const m = brut as { [cle: string]: unknown };
  const texte = (v: unknown) => (v == null ? "" : String(v));
  return { table: texte(m.table), id: texte(m.id), deleted_at: texte(m.deleted_at), deleted_by: texte(m.deleted_by) };
}

function marqueursValides(valeur: unknown): Tombstone[] {
  if (!Array.isArray(valeur)) return [];
  return valeur.map(normaliserMarqueur).filter((m): m is Tombstone => m !== null);
}

/** Sets every marker under its "{table}|{id}" key: existing keys keep their place, new ones go last; keeps the last 2000. */
function fusionner(stockes: Tombstone[], recus: Tombstone[]): Tombstone[] {
  const parCle = new Map<string, Tombstone>();
  for (const m of stockes) parCle.set(cleMarqueur(m), m);
  for (const m of recus) parCle.set(cleMarqueur(m), m);
  return [...parCle.values()].slice(-MAX_MARQUEURS);
}

async function marqueursStockes(db: BaseNidora): Promise<Tombstone[]> {
  return marqueursValides((await db.meta.get(CLE_MARQUEURS))?.valeur);
}

/** The stored marker list; empty when missing or not a list. */
export async function lireMarqueurs(): Promise<Tombstone[]> {
  return marqueursStockes(base());
}

/** Merges received markers into the stored list (the received value wins) and returns the stored list. */
export async function fusionnerMarqueurs(marqueurs: readonly unknown[]): Promise<Tombstone[]> {
  const db = base();
  return db.transaction("rw", db.meta, async () => {
    const liste = fusionner(await marqueursStockes(db), marqueursValides(marqueurs));
    await db.meta.put({ cle: CLE_MARQUEURS, valeur: liste });
    return liste;
  });
}

/** Deletes the rows named by received markers (module stores only), merges all markers, journals when rows went. */
export async function appliquerMarqueurs(marqueurs: readonly unknown[], utilisateur: string): Promise<number> {
  if (!Array.isArray(marqueurs) || marqueurs.length === 0) return 0;
  const db = base();
  const applicables = marqueursValides(marqueurs).filter((m) => TABLES_MODULES.includes(m.table) && m.id !== "");
  const stores = [...new Set(applicables.map((m) => m.table))].map((t) => db.module(t));
  let supprimes = 0;
  if (stores.length > 0) {
    supprimes = await db.transaction("rw", stores, async () => {
      let n = 0;
      for (const m of applicables) {
        const store = db.module(m.table);
        if ((await store.get(m.id)) !== undefined) {
          await store.delete(m.id);
          n++;
        }
      }
      return n;
    });
  }
  await fusionnerMarqueurs(marqueurs);
  if (supprimes > 0) await ajouterJournal(utilisateur, "SYNC_TOMBSTONES", "sync_locale", `nb=${supprimes}`);
  return supprimes;
}

// ---------------------------------------------------------------- record write and grouped delete

function versionSuivante(existant: Enregistrement | undefined): number {
  const v = Number(existant?.version_enregistrement);
  return existant && Number.isFinite(v) && v >= 1 ? Math.trunc(v) + 1 : 1;
}

function texteNonVide(v: unknown): string | null {
  if (v == null) return null;
  const t = String(v);
  return t === "" ? null : t;
}

/**
 * Versioned, idempotent upsert. A row already written by the same `op_uuid` is returned unchanged.
 * Outside training mode the row's deletion marker is dropped and a CREATION/MODIFICATION entry is
 * journaled, all in one transaction with the row.
 */
export async function ecrireEnregistrement(
  table: string,
  valeurs: Valeurs,
  utilisateur: string,
  formation = false,
): Promise<Enregistrement> {
  const db = base();
  const store = db.module(table);
  const maintenant = horodatageIso();
  if (!valeurs || typeof valeurs !== "object" || Array.isArray(valeurs)) throw new Error("Fiche illisible : valeurs absentes.");
  const id = texteNonVide(valeurs.id) ?? nouvelUuid();
  const operation = texteNonVide(valeurs.op_uuid) ?? nouvelUuid();
  return db.transaction("rw", [store, db.journal, db.meta], async () => {
    const existant = await store.get(id);
    if (existant && existant.op_uuid === operation) return existant;
    const ligne: Enregistrement = {
      ...existant,
      ...valeurs,
      id,
      op_uuid: operation,
      version_enregistrement: versionSuivante(existant),
      cree_le: typeof existant?.cree_le === "string" && existant.cree_le !== "" ? existant.cree_le : maintenant,
      modifie_le: maintenant,
      est_formation: formation,
    };
    await store.put(ligne);
    if (!formation) {
      const brut = (await db.meta.get(CLE_MARQUEURS))?.valeur;
      if (Array.isArray(brut)) {
        const restants = brut.filter((m) => !(m && typeof m === "object" && m.table === table && String(m.id) === id));
        if (restants.length !== brut.length) await db.meta.put({ cle: CLE_MARQUEURS, valeur: restants });
      }
      await ajouterJournal(utilisateur, existant ? "MODIFICATION" : "CREATION", `${table}:${id}`, `version=${ligne.version_enregistrement}`);
    }
    return ligne;
  });
}

/** Grouped delete: removes the rows, marks every given id as deleted, journals SUPPRESSION_GROUPEE; one transaction. */
export async function supprimerEnregistrements(table: string, ids: readonly unknown[], utilisateur: string): Promise<number> {
  if (ids.length === 0) return 0;
  const db = base();
  const store = db.module(table);
  const textes = ids.map((id) => String(id));
  const maintenant = horodatageIso();
  return db.transaction("rw", [store, db.journal, db.meta], async () => {
    await store.bulkDelete(textes);
    const nouveaux = textes.map((id) => ({ table, id, deleted_at: maintenant, deleted_by: String(utilisateur ?? "") }));
    await db.meta.put({ cle: CLE_MARQUEURS, valeur: fusionner(await marqueursStockes(db), nouveaux) });
    await ajouterJournal(utilisateur, "SUPPRESSION_GROUPEE", table, `nb=${textes.length}`);
    return textes.length;
  });
}

// ---------------------------------------------------------------- examples and restore

/** Writes the example rows that are not there yet ("ex-{moduleId}-{n}"); journals GENERATION_EXEMPLES. */
export async function chargerExemples(utilisateur: string): Promise<number> {
  const db = base();
  const maintenant = horodatageIso();
  let total = 0;
  for (const m of CATALOGUE) {
    const store = db.module(m.table);
    total += await db.transaction("rw", store, async () => {
      let n = 0;
      for (let i = 0; i < m.exemples.length; i++) {
        const id = `ex-${m.id}-${i + 1}`;
        if ((await store.get(id)) !== undefined) continue;
        await store.put({
          ...appliquerCalculs(m, m.exemples[i]),
          id,
          op_uuid: `op-${id}`,
          version_enregistrement: 1,
          cree_le: maintenant,
          modifie_le: maintenant,
          est_exemple: true,
          est_formation: false,
        });
        n++;
      }
      return n;
    });
  }
  await ajouterJournal(utilisateur, "GENERATION_EXEMPLES", "tous_modules", `nb=${total}`);
  return total;
}

/** Deletes the rows whose `est_exemple` is exactly true (no markers); journals EFFACEMENT_EXEMPLES. */
export async function effacerExemples(utilisateur: string): Promise<number> {
  const db = base();
  let total = 0;
  for (const m of CATALOGUE) {
    const store = db.module(m.table);
    total += await db.transaction("rw", store, async () => {
      const ids = (await store.toArray()).filter((r) => r.est_exemple === true).map((r) => r.id);
      await store.bulkDelete(ids);
      return ids.length;
    });
  }
  await ajouterJournal(utilisateur, "EFFACEMENT_EXEMPLES", "tous_modules", `nb=${total}`);
  return total;
}

function estObjet(v: unknown): v is { [cle: string]: unknown } {
  return !!v && typeof v === "object" && !Array.isArray(v);
}

/**
 * Replaces each module table present as a list in the backup object (rows stored as they are;
 * rows that are not objects with an `id` cannot be stored and are skipped), stores its `structure`,
 * journals RESTAURATION_SAUVEGARDE. Accounts, journal, meta and training progress are untouched.
 */
export async function restaurerTables(sauvegarde: unknown, utilisateur: string): Promise<ResultatRestauration> {
  const db = base();
  const source = estObjet(sauvegarde) ? sauvegarde : {};
  let tables = 0;
  let lignes = 0;
  for (const m of CATALOGUE) {
    const liste = source[m.table];
    if (!Array.isArray(liste)) continue;
    const valides = liste.filter(
      (r): r is Enregistrement => estObjet(r) && (typeof r.id === "string" ? r.id !== "" : typeof r.id === "number"),
    );
    const store = db.module(m.table);
    await db.transaction("rw", store, async () => {
      await store.clear();
      await store.bulkPut(valides);
    });
    tables++;
    lignes += valides.length;
  }
  const resultat: ResultatRestauration = { tablesRestaurees: tables, lignesRestaurees: lignes };
  if (estObjet(source.structure)) {
    resultat.structure = fusionnerStructure(source.structure);
    await db.parametres.put({ cle: "structure", valeur: resultat.structure });
  }
  await ajouterJournal(utilisateur, "RESTAURATION_SAUVEGARDE", "base_locale", `tables=${tables};lignes=${lignes}`);
  return resultat;
}

// ---------------------------------------------------------------- plain accessors

/** Every row of a module store (filtering and sorting happen in memory). */
export async function listerTable(table: string): Promise<Enregistrement[]> {
  return base().module(table).toArray();
}

export async function compterTable(table: string): Promise<number> {
  return base().module(table).count();
}

/** Stores rows exactly as given (no version bump, no journal entry, markers untouched). */
export async function ecrireLignesTelles(table: string, lignes: readonly Enregistrement[]): Promise<void> {
  if (lignes.length > 0) await base().module(table).bulkPut([...lignes]);
}

export async function lireLigne(table: string, id: string): Promise<Enregistrement | undefined> {
  return base().module(table).get(id);
}

/** All accounts, in storage order. */
export function listerComptes(): Promise<Account[]> {
  return base().comptes.toArray();
}

export function lireCompte(id: string): Promise<Account | undefined> {
  return base().comptes.get(id);
}

export async function ecrireCompte(compte: Account): Promise<void> {
  await base().comptes.put(compte);
}

export async function lireParametre(cle: string): Promise<unknown> {
  return (await base().parametres.get(cle))?.valeur;
}

export async function ecrireParametre(cle: string, valeur: unknown): Promise<void> {
  await base().parametres.put({ cle, valeur });
}

/** The organisation identity, merged over the defaults. */
export async function lireStructure(): Promise<Structure> {
  return fusionnerStructure(await lireParametre("structure"));
}

export async function ecrireStructure(structure: Structure): Promise<void> {
  await ecrireParametre("structure", structure);
}

export async function lireMeta(cle: string): Promise<unknown> {
  return (await base().meta.get(cle))?.valeur;
}

export async function ecrireMeta(cle: string, valeur: unknown): Promise<void> {
  await base().meta.put({ cle, valeur });
}

export function listerFormation(): Promise<LigneFormation[]> {
  return base().formation.toArray();
}

export function lireFormation(id: string): Promise<LigneFormation | undefined> {
  return base().formation.get(id);
}

export async function ecrireFormation(ligne: LigneFormation): Promise<void> {
  await base().formation.put(ligne);
}

export async function supprimerFormation(id: string): Promise<void> {
  await base().formation.delete(id);
}

