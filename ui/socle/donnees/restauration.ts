// Restoring module tables from a backup: the rows are checked storable as they are, then every
// listed table is replaced in one transaction. Each stored row costs the engine a write of the
// row and of its index entries, so a table is brought to the backup's rows by its differences
// where that saves writes: rows stored exactly as the backup holds them are left where they are,
// rows the backup lacks are deleted, the others written.

import { CATALOGUE } from "../registres/catalogue";
import { fusionnerStructure, type Structure } from "../registres/structure";
import { ajouterJournal } from "./journal";
import { base, type Enregistrement } from "./schema";
import { estObjet } from "../commun/objets";

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  structure?: Structure;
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

/** True when the value given back by the store equals a value read from JSON: same keys in the same order, same values. */
export function memeValeurStockee(stockee: unknown, lue: unknown): boolean {
  if (Object.is(stockee, lue)) return true;
  if (typeof stockee !== "object" || typeof lue !== "object" || stockee === null || lue === null) return false;
  if (Array.isArray(stockee) || Array.isArray(lue)) {
    if (!Array.isArray(stockee) || !Array.isArray(lue) || stockee.length !== lue.length) return false;
    for (let i = 0; i < lue.length; i++) {
      if (!(i in stockee) || !(i in lue) || !memeValeurStockee(stockee[i], lue[i])) return false;
    }
    return true;
  }
  // A date, a map or a byte array kept in a row is never what JSON gives.
  const genre = Object.prototype.toString;
  if (genre.call(stockee) !== "[object Object]" || genre.call(lue) !== "[object Object]") return false;
  const a = stockee as { [cle: string]: unknown };
  const b = lue as { [cle: string]: unknown };
  const clesA = Object.keys(a);
  const clesB = Object.keys(b);
  if (clesA.length !== clesB.length) return false;
  for (let i = 0; i < clesA.length; i++) {
    if (clesA[i] !== clesB[i] || !memeValeurStockee(a[clesA[i]], b[clesB[i]])) return false;
  }
  return true;
}

/**
 * How a table goes from its stored keys to the backup's rows: emptied and written whole when few
 * of its stored rows can stay (deleting rows one by one costs more than emptying the store and
 * writing them again), otherwise by its differences, which needs the stored rows read first.
 */
export function faconRemplacement(lignes: readonly Enregistrement[], clesStockees: readonly unknown[]): "entiere" | "ecarts" {
  const gardees = new Set<unknown>(lignes.map((r) => r.id));
  let communes = 0;
  for (const c of clesStockees) if (gardees.has(c)) communes++;
  const parties = clesStockees.length - communes;
  return communes === 0 || parties > 2 * communes ? "entiere" : "ecarts";
}

/** The writes that turn the stored rows into exactly the backup's rows: keys to delete, rows to store. */
export function ecartsRemplacement(
  lignes: readonly Enregistrement[],
  stockees: readonly Enregistrement[],
): { aSupprimer: unknown[]; aEcrire: Enregistrement[] } {
  const parCle = new Map<unknown, Enregistrement>();
  for (const r of stockees) parCle.set(r.id, r);
  const aEcrire: Enregistrement[] = [];
  for (const r of lignes) {
    const stockee = parCle.get(r.id);
    parCle.delete(r.id);
    if (stockee === undefined || !memeValeurStockee(stockee, r)) aEcrire.push(r);
  }
  return { aSupprimer: [...parCle.keys()], aEcrire };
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
    // The stored keys of every table at once, then the stored rows of the tables compared.
    const cles = await Promise.all(remplacements.map((r) => db.module(r.table).toCollection().primaryKeys()));
    const facons = remplacements.map((r, i) => faconRemplacement(r.lignes, cles[i]));
    const stockees = await Promise.all(remplacements.map((r, i) => (facons[i] === "ecarts" ? db.module(r.table).toArray() : null)));
    for (let i = 0; i < remplacements.length; i++) {
      const store = db.module(remplacements[i].table);
      const lignes = remplacements[i].lignes;
      const deja = stockees[i];
      if (deja === null) {
        if (cles[i].length > 0) await store.clear();
        if (lignes.length > 0) await store.bulkPut(lignes);
        continue;
      }
      const { aSupprimer, aEcrire } = ecartsRemplacement(lignes, deja);
      if (aSupprimer.length > 0) await store.bulkDelete(aSupprimer as string[]);
      if (aEcrire.length > 0) await store.bulkPut(aEcrire);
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
