// Whole-table reads of the module stores, kept in memory between writes.

import { Dexie, cmp } from "dexie";
import { base, clesEcritesDepuis, generationDonnees, type Enregistrement } from "./schema";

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
