// The local database: the record writes of this page, each journaled in the same transaction
// (see journal.ts), and the one door through which the other rooms reach the stores. The schema,
// handle and change counter are in schema.ts, the deletion markers in marqueurs.ts, the read
// cache in lectures.ts, the plain accessors in acces.ts and the restore in restauration.ts; all
// are re-exported here, so that callers import from this module only.

import { CATALOGUE } from "../registres/catalogue";
import type { Valeurs } from "../registres/catalogue-types";
import { appliquerCalculs } from "../registres/catalogue-regles";
import { horodatageIso } from "../commun/formats";
import type { Structure } from "../registres/structure";
import { ajouterJournal } from "./journal";
import { CLE_MARQUEURS, fusionner, marqueursStockes } from "./marqueurs";
import { base, type Enregistrement } from "./schema";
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
export { lireTableGardee, listerTable } from "./lectures";
export {
  comparerCles,
  compterTable,
  ecrireCompte,
  ecrireFormation,
  ecrireLignesTelles,
  ecrireMeta,
  ecrireParametre,
  ecrireStructure,
  lireCompte,
  lireFormation,
  lireLigne,
  lireLignes,
  lireMeta,
  lireParametre,
  lireStructure,
  listerComptes,
  listerFormation,
  supprimerFormation,
} from "./acces";
export { ligneStockable, lignesToutesStockables, restaurerTables, type ResultatRestauration } from "./restauration";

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

// ---------------------------------------------------------------- examples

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

/** Stores the organisation identity and journals MAJ_PARAMETRES (details: its name), in one transaction. */
export async function enregistrerStructure(structure: Structure, utilisateur: string): Promise<void> {
  const db = base();
  await db.transaction("rw", db.parametres, db.journal, async () => {
    await db.parametres.put({ cle: "structure", valeur: structure });
    await ajouterJournal(utilisateur, "MAJ_PARAMETRES", "structure", structure.nomOrganisme);
  });
}
