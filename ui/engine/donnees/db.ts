// The local database: the door to the stores (the Dexie schema itself is in schema.ts).
// Screens and other rooms call the operations below, never Dexie directly.
//
// Record operations (each journals itself, see journal.ts):
//   ecrireEnregistrement(table, valeurs, utilisateur, formation?) → Enregistrement   versioned, idempotent upsert
//   supprimerEnregistrements(table, ids, utilisateur)             → number           grouped delete + markers
//   lireMarqueurs()                                               → Tombstone[]      deletion markers
//   fusionnerMarqueurs(marqueurs)                                 → Tombstone[]      merge received markers
//   appliquerMarqueurs(marqueurs, utilisateur)                    → number           delete rows named by markers
//   chargerExemples(utilisateur)                                  → number           the 15 example rows
//   effacerExemples(utilisateur)                                  → number           remove example rows
//   restaurerTables(sauvegarde, utilisateur)                      → ResultatRestauration  one transaction
//   ligneStockable(r) / lignesToutesStockables(liste)             → boolean          rows storable as they are
//   enregistrerStructure(structure, utilisateur)                  → void             identity + MAJ_PARAMETRES
// Plain accessors (no journal entry):
//   listerTable(table) / compterTable(table) / lireLigne(table, id)   module stores (whole-table reads,
//                                                                      kept in memory and brought up to date on write)
//   lireTableGardee(table)                                             the kept copy when current, at once (else null)
//   lireLignes(table, cles) / comparerCles(a, b)                        module rows by key; the stores' key order
//   listerComptes() / lireCompte(id) / ecrireCompte(compte)            `comptes`
//   lireParametre(cle) / ecrireParametre(cle, valeur)                  `parametres` ({cle, valeur})
//   lireStructure() / ecrireStructure(structure)                       `parametres` "structure", merged over defaults
//   lireMeta(cle) / ecrireMeta(cle, valeur)                            `meta` ({cle, valeur})
//   listerFormation() / lireFormation(id) / ecrireFormation(ligne) / supprimerFormation(id)   `formation`
//   ecrireLignesTelles(table, lignes)                                  rows stored as given (sync packages)
// transactionDonnees(mode, fn) runs fn in one transaction over every store but `formation`;
// generationDonnees(store?) moves on at every write to a store other than `journal` and `formation`;
// clesEcritesDepuis(store, generation) names the rows written since (null: any row may have).
// Database handle: base() opens on first use; fermerBase() / supprimerBase() for tests and resets;
// enTransaction(stores, travail) runs several writes as one (schema.ts).
// The journal itself: ajouterJournal / verifierJournal / derniersJournal in journal.ts. The schema
// (schema.ts) and the deletion markers (marqueurs.ts) are re-exported from here.

import { Dexie, cmp } from "dexie";
import { CATALOGUE } from "../registres/catalogue";
import type { Valeurs } from "../registres/catalogue-types";
import { appliquerCalculs } from "../registres/catalogue-regles";
import { horodatageIso } from "../commun/formats";
import { fusionnerStructure, type Structure } from "../registres/structure";
import { ajouterJournal } from "./journal";
import { CLE_MARQUEURS, fusionner, marqueursStockes } from "./marqueurs";
import { base, clesEcritesDepuis, generationDonnees, type Account, type Enregistrement, type LigneFormation } from "./schema";
import { estObjet } from "../commun/objets";
import { estampiller, identifiantsEcriture } from "./estampille";

export {
  BaseNidora,
  NOM_BASE,
  VERSION_BASE,
  base,
  enTransaction,
  fermerBase,
  MAX_CLES_SUIVIES,
  clesEcritesDepuis,
  generationDonnees,
  indexModule,
  schemaBase,
  supprimerBase,
  transactionDonnees,
  type Account,
  type Enregistrement,
  type JournalEntry,
  type LigneCleValeur,
  type LigneFormation,
  type StoreFixe,
  type Tombstone,
} from "./schema";
export { CLE_MARQUEURS, MAX_MARQUEURS, appliquerMarqueurs, fusionnerMarqueurs, lireMarqueurs } from "./marqueurs";

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  structure?: Structure;
}

// ---------------------------------------------------------------- record write and grouped delete

/** A stored row's version; a row without a usable one counts as version 1. */
function versionStockee(ligne: Enregistrement): number {
  const v = Number(ligne.version_enregistrement);
  return Number.isFinite(v) && v >= 1 ? Math.trunc(v) : 1;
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
  const identifiants = identifiantsEcriture(valeurs);
  const id = identifiants.id;
  return db.transaction("rw", [store, db.journal, db.meta], async () => {
    const existant = await store.get(id);
    if (existant && existant.op_uuid === identifiants.op_uuid) return existant;
    const ligne: Enregistrement = {
      ...existant,
      ...valeurs,
      ...estampiller(identifiants, { version: existant?.version_enregistrement, creeLe: existant?.cree_le }, maintenant),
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

/**
 * The record write of a change made elsewhere against version `versionBase` of the row: when the
 * stored row is newer than that base (an edit made here meanwhile), nothing is written and the
 * stored row is answered as a conflict. A row already written by the same `op_uuid` is the change
 * itself, applied before: returned unchanged, as by the record write. One transaction.
 */
export async function ecrireEnregistrementSurVersion(
  table: string,
  valeurs: Valeurs,
  utilisateur: string,
  versionBase: number,
): Promise<{ ligne: Enregistrement; conflit?: undefined } | { conflit: Enregistrement; ligne?: undefined }> {
  const db = base();
  const store = db.module(table);
  const id = texteNonVide(valeurs?.id);
  return db.transaction("rw", [store, db.journal, db.meta], async () => {
    const existant = id === null ? undefined : await store.get(id);
    if (existant && existant.op_uuid !== texteNonVide(valeurs.op_uuid) && versionStockee(existant) > versionBase) {
      return { conflit: existant };
    }
    return { ligne: await ecrireEnregistrement(table, valeurs, utilisateur) };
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
          ...estampiller({ id, op_uuid: `op-${id}` }, {}, maintenant),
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

/** True when a row can be stored as it is in a module store: an object keyed by a non-empty text or a number. */
export function ligneStockable(r: unknown): r is Enregistrement {
  if (!estObjet(r)) return false;
  return typeof r.id === "string" ? r.id !== "" : typeof r.id === "number" && Number.isFinite(r.id);
}

/**
 * True when every row of the list can be stored as it is and no two share a key, so that storing
 * the list keeps all of its rows. A row without a key, or a second row with the same key, would be
 * lost without a word.
 */
export function lignesToutesStockables(liste: readonly unknown[]): liste is Enregistrement[] {
  const vues = new Set<string>();
  for (const r of liste) {
    if (!ligneStockable(r)) return false;
    const cle = `${typeof r.id}:${String(r.id)}`;
    if (vues.has(cle)) return false;
    vues.add(cle);
  }
  return true;
}

/**
 * Replaces each module table present as a list in the backup object (rows stored as they are),
 * stores its `structure`, journals RESTAURATION_SAUVEGARDE. Accounts, journal, meta and training
 * progress are untouched. A listed table holding a row that cannot be stored as it is (see
 * lignesToutesStockables) refuses the whole backup before anything is written. Everything runs in
 * one transaction: a failure anywhere leaves every store as it was.
 */
export async function restaurerTables(sauvegarde: unknown, utilisateur: string): Promise<ResultatRestauration> {
  const db = base();
  const source = estObjet(sauvegarde) ? sauvegarde : {};
  const remplacements: { table: string; lignes: Enregistrement[] }[] = [];
  for (const m of CATALOGUE) {
    const liste = source[m.table];
    if (!Array.isArray(liste)) continue;
    if (!lignesToutesStockables(liste)) throw new Error(`Sauvegarde invalide : une fiche de ${m.table} ne peut pas être restaurée telle quelle.`);
    remplacements.push({ table: m.table, lignes: liste });
  }
  const resultat: ResultatRestauration = {
    tablesRestaurees: remplacements.length,
    lignesRestaurees: remplacements.reduce((n, r) => n + r.lignes.length, 0),
  };
  if (estObjet(source.structure)) resultat.structure = fusionnerStructure(source.structure);
  const stores = [...CATALOGUE.map((m) => db.module(m.table)), db.parametres, db.journal];
  return db.transaction("rw", stores, async () => {
    for (const r of remplacements) {
      const store = db.module(r.table);
      await store.clear();
      await store.bulkPut(r.lignes);
    }
    if (resultat.structure) await db.parametres.put({ cle: "structure", valeur: resultat.structure });
    await ajouterJournal(
      utilisateur,
      "RESTAURATION_SAUVEGARDE",
      "base_locale",
      `tables=${resultat.tablesRestaurees};lignes=${resultat.lignesRestaurees}`,
    );
    return resultat;
  });
}

/** Stores the organisation identity and journals MAJ_PARAMETRES (details: its name), in one transaction. */
export async function enregistrerStructure(structure: Structure, utilisateur: string): Promise<void> {
  const db = base();
  await db.transaction("rw", db.parametres, db.journal, async () => {
    await db.parametres.put({ cle: "structure", valeur: structure });
    await ajouterJournal(utilisateur, "MAJ_PARAMETRES", "structure", structure.nomOrganisme);
  });
}

// ---------------------------------------------------------------- plain accessors

// The rows of each module store as last read, in the store's key order, with the store's change
// counter at that read. A later read gives them again (a fresh array of the same row objects,
// which nobody changes in place) while no write went to the store since. After writes of this
// page that named their keys, only those rows are read again and put in place (a row gone is
// taken out), so that the list equals a read of the whole store; after anything else (a range
// deleted or cleared, a write announced by another page of this origin, the handle reopened)
// the whole store is read again. Writes made straight through IndexedDB must be announced on the
// origin's write channel, as the application's own pages do. Counting the rows is no cheaper
// check: some engines walk the whole store to count it.
const lectures = new Map<string, { generation: number; lignes: readonly Enregistrement[] }>();

/**
 * The kept rows with the rows under `cles` replaced by `valeurs` (read at the same moment; an
 * undefined value: no row under that key any more), in key order.
 */
function mettreAJourLecture(lignes: readonly Enregistrement[], cles: readonly unknown[], valeurs: readonly (Enregistrement | undefined)[]): Enregistrement[] {
  const resultat = [...lignes];
  const position = (cle: unknown): number => {
    let bas = 0;
    let haut = resultat.length;
    while (bas < haut) {
      const milieu = (bas + haut) >>> 1;
      if (cmp(resultat[milieu].id, cle) < 0) bas = milieu + 1;
      else haut = milieu;
    }
    return bas;
  };
  cles.forEach((cle, i) => {
    const p = position(cle);
    const present = p < resultat.length && cmp(resultat[p].id, cle) === 0;
    const valeur = valeurs[i];
    if (valeur === undefined) {
      if (present) resultat.splice(p, 1);
    } else if (present) resultat[p] = valeur;
    else resultat.splice(p, 0, valeur);
  });
  return resultat;
}

/** Every row of a module store, in key order (filtering and sorting happen in memory). */
export async function listerTable(table: string): Promise<Enregistrement[]> {
  const store = base().module(table);
  // Inside a transaction the rows may hold writes that are not kept yet: read them as they are.
  if (Dexie.currentTransaction) return store.toArray();
  const generation = generationDonnees(table);
  const lue = lectures.get(table);
  if (lue && lue.generation === generation) return [...lue.lignes];
  const ecrites = lue ? clesEcritesDepuis(table, lue.generation) : null;
  // Past half the store, one read of the whole store costs less than a read by key.
  if (lue && ecrites !== null && ecrites.size <= Math.max(16, lue.lignes.length / 2)) {
    const cles = [...ecrites];
    const valeurs = await store.bulkGet(cles as string[]);
    if (generationDonnees(table) === generation) {
      const lignes = mettreAJourLecture(lue.lignes, cles, valeurs);
      lectures.set(table, { generation, lignes });
      return [...lignes];
    }
  }
  const lignes = await store.toArray();
  if (generationDonnees(table) === generation) lectures.set(table, { generation, lignes: [...lignes] });
  else lectures.delete(table);
  return lignes;
}

/**
 * The rows of a module store as listerTable would give them, without waiting, when the copy kept
 * in memory is current (nothing written to the store since it was read); null otherwise.
 */
export function lireTableGardee(table: string): Enregistrement[] | null {
  base().module(table);
  const lue = lectures.get(table);
  return lue && lue.generation === generationDonnees(table) ? [...lue.lignes] : null;
}

export async function compterTable(table: string): Promise<number> {
  return base().module(table).count();
}

export async function lireLigne(table: string, id: string): Promise<Enregistrement | undefined> {
  return base().module(table).get(id);
}

/** Orders two keys as the database orders a store's rows (negative, zero or positive). */
export function comparerCles(a: unknown, b: unknown): number {
  return cmp(a, b);
}

/** The rows under these keys, in their order (undefined where there is none). */
export async function lireLignes(table: string, cles: readonly unknown[]): Promise<(Enregistrement | undefined)[]> {
  return base().module(table).bulkGet(cles as string[]);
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


/** Stores rows exactly as given (no version bump, no journal entry, markers untouched). */
export async function ecrireLignesTelles(table: string, lignes: readonly Enregistrement[]): Promise<void> {
  if (lignes.length > 0) await base().module(table).bulkPut([...lignes]);
}
