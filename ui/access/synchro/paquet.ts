// Sync packages: the file that carries records and deletion markers from one PC to another,
// its import through the merge rule, and the settling of a package conflict.
//
// A package is checked whole before anything is written, and applied in one database
// transaction (markers, records, journal entry): a damaged file changes nothing.

import { CATALOGUE } from "../../socle/registres/catalogue";
import {
  appliquerMarqueurs,
  ecrireLignesTelles,
  lireMarqueurs,
  listerTable,
  transactionDonnees,
  type Enregistrement,
  type Tombstone,
} from "../../socle/donnees/db";
import { horodatageIso, maintenantMs, nouvelUuid } from "../../socle/commun/formats";
import { ajouterJournal } from "../../socle/donnees/journal";
import { enregistrerFichier, texteVersBase64, type DemandeEnregistrement, type ResultatEnregistrement } from "../../socle/commun/enregistrer-fichier";
import { ficheResolue, regleFusion, type ChoixConflit, type Conflit, type Fiche } from "./fusion";
import { estObjet } from "../../socle/commun/objets";

export const MESSAGE_PAQUET_INVALIDE = "Fichier de synchronisation invalide.";
export const TYPE_PAQUET = "application/json";

export interface SyncPackage {
  version_format: 1;
  appareil_emetteur: string;
  genere_le: string;
  tables: { [table: string]: Fiche[] };
  tombstones: Tombstone[];
}

/** "sync-ndr-{ms}.json". */
export function nomFichierPaquet(ms: number): string {
  return `sync-ndr-${ms}.json`;
}

/** Every record of every module table but the training ones, and the local markers, as of now. */
export async function construirePaquet(appareil: string, ms: number = maintenantMs()): Promise<SyncPackage> {
  return transactionDonnees("r", async () => {
    const tables: { [table: string]: Fiche[] } = {};
    for (const m of CATALOGUE) tables[m.table] = (await listerTable(m.table)).filter((r) => r.est_formation !== true);
    return {
      version_format: 1,
      appareil_emetteur: appareil,
      genere_le: horodatageIso(ms),
      tables,
      tombstones: await lireMarqueurs(),
    };
  });
}

/** The package as written to its file: two spaces per level. */
export function textePaquet(paquet: SyncPackage): string {
  return JSON.stringify(paquet, null, 2);
}

export interface ResultatExport {
  ok: boolean;
  message: string;
}

/** Builds the package and hands it to the file saver; the message for the team screen. */
export async function exporterPaquet(
  appareil: string,
  enregistrer: (d: DemandeEnregistrement) => Promise<ResultatEnregistrement> = enregistrerFichier,
): Promise<ResultatExport> {
  const ms = maintenantMs();
  const paquet = await construirePaquet(appareil, ms);
  const resultat = await enregistrer({
    nomFichier: nomFichierPaquet(ms),
    typeMedia: TYPE_PAQUET,
    contenuBase64: texteVersBase64(textePaquet(paquet)),
    ouvrirApres: false,
  });
  if (!resultat.ok) return { ok: false, message: resultat.message };
  return {
    ok: true,
    message: `Paquet de synchronisation exporté (incluant ${paquet.tombstones.length} suppression(s)). ${resultat.message}`,
  };
}

// ---------------------------------------------------------------- reading a package

/** A package read and checked: the module tables it carries, and its markers. */
export interface PaquetLu {
  tables: { [table: string]: Fiche[] };
  tombstones: Fiche[];
}

/**
 * Checks a whole package text. It must be a JSON object whose `tables` is an object; each
 * module table it names holds a list of records, each an object with a non-empty text `id`
 * (the only thing that can be stored); `tombstones`, when present, is a list of objects.
 * Keys of other tables are ignored. Null when anything is off.
 */
export function lirePaquet(texte: string): PaquetLu | null {
  let brut: unknown;
  try {
    brut = JSON.parse(texte);
  } catch {
    return null;
  }
  if (!estObjet(brut) || !estObjet(brut.tables)) return null;
  const tables: { [table: string]: Fiche[] } = {};
  for (const m of CATALOGUE) {
    if (!(m.table in brut.tables)) continue;
    const liste = brut.tables[m.table];
    if (!Array.isArray(liste)) return null;
    if (!liste.every((r) => estObjet(r) && typeof r.id === "string" && r.id !== "")) return null;
    tables[m.table] = liste as Fiche[];
  }
  let tombstones: Fiche[] = [];
  if (brut.tombstones !== undefined) {
    if (!Array.isArray(brut.tombstones) || !brut.tombstones.every(estObjet)) return null;
    tombstones = brut.tombstones as Fiche[];
  }
  return { tables, tombstones };
}

export type ResultatImport =
  | { ok: true; ajoutes: number; remplaces: number; supprimes: number; conflits: Conflit[]; message: string }
  | { ok: false; message: string };

/**
 * Imports a package text: markers first (they delete, merge into the local list, and journal
 * SYNC_TOMBSTONES when something went), then the merge rule table by table in catalogue order,
 * rows stored exactly as found. One transaction: all of it or nothing.
 */
export async function importerPaquet(texte: string, utilisateur: string): Promise<ResultatImport> {
  const paquet = lirePaquet(texte);
  if (!paquet) return { ok: false, message: MESSAGE_PAQUET_INVALIDE };
  try {
    const r = await transactionDonnees("rw", async () => {
      const supprimes = paquet.tombstones.length > 0 ? await appliquerMarqueurs(paquet.tombstones, utilisateur || "proprietaire") : 0;
      let ajoutes = 0;
      let remplaces = 0;
      const conflits: Conflit[] = [];
      for (const m of CATALOGUE) {
        const entrants = paquet.tables[m.table];
        if (!entrants) continue;
        const fusion = regleFusion(await listerTable(m.table), entrants, m.table);
        await ecrireLignesTelles(m.table, fusion.ajouts as Enregistrement[]);
        await ecrireLignesTelles(m.table, fusion.remplacements as Enregistrement[]);
        ajoutes += fusion.ajouts.length;
        remplaces += fusion.remplacements.length;
        conflits.push(...fusion.conflits);
      }
      return { supprimes, ajoutes, remplaces, conflits };
    });
    return {
      ok: true,
      ...r,
      message: `Synchronisation : ${r.ajoutes} ajouté(s), ${r.remplaces} mis à jour, ${r.supprimes} supprimé(s), ${r.conflits.length} conflit(s) à arbitrer.`,
    };
  } catch {
    return { ok: false, message: MESSAGE_PAQUET_INVALIDE };
  }
}

// ---------------------------------------------------------------- settling a conflict here

/**
 * Settles a conflict in this device's database: the chosen side, with a version above both, a
 * new operation id and the time of now, replaces the record; one CONFLIT_RESOLU_* entry goes
 * with it. Answers the team screen's message. Rejects when the write fails (nothing written).
 */
export async function resoudreConflitLocal(conflit: Conflit, choix: ChoixConflit, utilisateur: string): Promise<string> {
  const fiche = ficheResolue(conflit, choix, nouvelUuid(), horodatageIso());
  await transactionDonnees("rw", async () => {
    await ecrireLignesTelles(conflit.table, [fiche as Enregistrement]);
    await ajouterJournal(
      utilisateur || "proprietaire",
      choix === "local" ? "CONFLIT_RESOLU_LOCAL" : "CONFLIT_RESOLU_DISTANT",
      `${conflit.table}:${conflit.id}`,
      `version=${String(fiche.version_enregistrement)}`,
    );
  });
  const issue = choix === "local" ? "version locale conservée" : "version distante appliquée";
  return `Conflit résolu sur ${conflit.id.slice(0, 10)} (${issue}).`;
}
