// Deletion markers: one per deleted record, kept in `meta` "tombstones_sync" (at most the last
// 2000, oldest first) so that a deletion travels to other devices.
import { TABLES_MODULES } from "../registres/catalogue";
import { ajouterJournal } from "./journal";
import { base, type BaseNidora, type Tombstone } from "./schema";

export const CLE_MARQUEURS = "tombstones_sync";
export const MAX_MARQUEURS = 2000;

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
export function fusionner(stockes: Tombstone[], recus: Tombstone[]): Tombstone[] {
  const parCle = new Map<string, Tombstone>();
  for (const m of stockes) parCle.set(cleMarqueur(m), m);
  for (const m of recus) parCle.set(cleMarqueur(m), m);
  return [...parCle.values()].slice(-MAX_MARQUEURS);
}

export async function marqueursStockes(db: BaseNidora): Promise<Tombstone[]> {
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
