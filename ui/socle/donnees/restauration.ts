// Restoring module tables from a backup: the rows are checked storable as they are, then every
// listed table is replaced in one transaction.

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
