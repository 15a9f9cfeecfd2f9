// The workspace's record writes, loading and deletes: the local database on the owner's device
// (and in training mode anywhere), mutations sent to the owner's server on a collaborator page.

import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { ecrireEnregistrement, lireTableGardee, listerTable, supprimerEnregistrements, transactionDonnees } from "../../socle/donnees/db";
import { estampiller, identifiantsEcriture } from "../../socle/donnees/estampille";
import { ordreChargement } from "./espace-logique";
import type { DemandeMutation, ResultatMutation, TablesExternes } from "../../socle/donnees/mutations";

export interface ContexteDonnees {
  module: ModuleDefinition;
  utilisateur: string;
  modeFormation: boolean;
  tablesExternes?: TablesExternes;
  onMutationExterne?: (m: DemandeMutation) => Promise<ResultatMutation>;
}

export interface ResultatEcriture {
  ok: boolean;
  record?: Valeurs;
  message?: string;
  conflit?: boolean;
}

/** A conflict answered without a text of its own. */
export const MESSAGE_CONFLIT_PAR_DEFAUT = "Conflit détecté : choisissez la version dans la fenêtre de résolution.";
/** A change kept offline, answered without a text of its own. */
export const MESSAGE_HORS_LIGNE_PAR_DEFAUT = "Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.";
/** How every message of a change kept offline begins (the server's client and this module alike). */
export const PREFIXE_HORS_LIGNE = "Hors ligne :";
export const MESSAGE_REFUS_ECRITURE = "Enregistrement refusé par l'appareil maître.";
export const MESSAGE_REFUS_SUPPRESSION = "Suppression refusée par l'appareil maître.";

/** True when changes go to the owner's server rather than to this browser's database. */
function parMutation(ctx: ContexteDonnees): boolean {
  return ctx.onMutationExterne !== undefined && !ctx.modeFormation;
}

/** The module's records in loaded order (most recently modified first). */
export async function chargerEnregistrements(ctx: ContexteDonnees): Promise<Valeurs[]> {
  let lignes: readonly Valeurs[];
  if (parMutation(ctx)) {
    lignes = (ctx.tablesExternes?.[ctx.module.table] ?? []).filter((l) => l && l.est_formation !== true);
  } else {
    const toutes = await listerTable(ctx.module.table);
    lignes = toutes.filter((l) => (l.est_formation === true) === ctx.modeFormation);
  }
  return ordreChargement(lignes);
}

/**
 * The module's records as chargerEnregistrements gives them, without waiting, when they are at
 * hand (the snapshot of a collaborator page, the current kept copy of the local store); else null.
 */
export function enregistrementsDisponibles(ctx: ContexteDonnees): Valeurs[] | null {
  if (parMutation(ctx)) return ordreChargement((ctx.tablesExternes?.[ctx.module.table] ?? []).filter((l) => l && l.est_formation !== true));
  const toutes = lireTableGardee(ctx.module.table);
  return toutes && ordreChargement(toutes.filter((l) => (l.est_formation === true) === ctx.modeFormation));
}

/** Writes one record (new when the values carry no `id`); `versionBase` when editing. */
export async function ecrireValeurs(ctx: ContexteDonnees, valeurs: Valeurs, versionBase?: number): Promise<ResultatEcriture> {
  if (!parMutation(ctx)) {
    const record = await ecrireEnregistrement(ctx.module.table, valeurs, ctx.utilisateur, ctx.modeFormation);
    return { ok: true, record };
  }
  const record: Valeurs = {
    ...valeurs,
    ...estampiller(identifiantsEcriture(valeurs), { version: versionBase, creeLe: valeurs.cree_le }),
    est_formation: false,
  };
  const demande: DemandeMutation = { type: "upsert", table: ctx.module.table, record };
  if (versionBase !== undefined) demande.base_version = versionBase;
  const reponse = await (ctx.onMutationExterne as NonNullable<ContexteDonnees["onMutationExterne"]>)(demande);
  if (reponse.conflit) return { ok: false, conflit: true, message: reponse.message || MESSAGE_CONFLIT_PAR_DEFAUT };
  if (reponse.ok && reponse.horsLigne) return { ok: true, record, message: reponse.message || MESSAGE_HORS_LIGNE_PAR_DEFAUT };
  if (reponse.ok) return { ok: true, record: reponse.record ?? record, message: reponse.message };
  return { ok: false, message: reponse.message || MESSAGE_REFUS_ECRITURE };
}

/**
 * Writes a batch of new records (a CSV file) and answers how many were taken. In this browser's
 * database the whole batch is one transaction: every record and its journal entry, or, when any
 * write fails, none of them (the failure reaches the caller). On a collaborator page each record
 * is a mutation of its own, sent one after the other; those the owner's server refuses are not
 * counted.
 */
export async function ecrireLot(ctx: ContexteDonnees, lot: readonly Valeurs[]): Promise<number> {
  if (!parMutation(ctx)) {
    return transactionDonnees("rw", async () => {
      for (const valeurs of lot) await ecrireEnregistrement(ctx.module.table, valeurs, ctx.utilisateur, ctx.modeFormation);
      return lot.length;
    });
  }
  let compte = 0;
  for (const valeurs of lot) {
    if ((await ecrireValeurs(ctx, valeurs)).ok) compte += 1;
  }
  return compte;
}

/** Deletes the given ids; `message` is set when the owner's server refused one of them. */
export async function supprimerIds(ctx: ContexteDonnees, ids: readonly string[]): Promise<{ ok: boolean; message?: string }> {
  if (!parMutation(ctx)) {
    await supprimerEnregistrements(ctx.module.table, ids, ctx.utilisateur);
    return { ok: true };
  }
  for (const id of ids) {
    const reponse = await (ctx.onMutationExterne as NonNullable<ContexteDonnees["onMutationExterne"]>)({ type: "delete", table: ctx.module.table, id });
    if (!reponse.ok) return { ok: false, message: reponse.message || MESSAGE_REFUS_SUPPRESSION };
  }
  return { ok: true };
}
