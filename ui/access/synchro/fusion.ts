// What two devices do with two versions of one record: the merge rule of sync packages and the
// field-by-field comparison shown by the conflict dialogue. Plain functions over plain records.

import { moduleParTable } from "../../socle/registres/catalogue";

/** One record as exchanged between devices (a stored row, a package row, a server row). */
export type Fiche = { [cle: string]: unknown };

export type SourceConflit = "paquet" | "wifi";

/** One pending conflict, settled in the dialogue by keeping one side whole. */
export interface Conflit {
  table: string;
  id: string;
  local: Fiche;
  distant: Fiche;
  source: SourceConflit;
}

export type ChoixConflit = "local" | "distant";

/** Bookkeeping keys: never compared, never shown in the dialogue. */
export const CLES_TECHNIQUES: readonly string[] = [
  "id",
  "op_uuid",
  "cree_le",
  "modifie_le",
  "version_enregistrement",
  "est_exemple",
  "est_formation",
];

/** The record's version as a number, or null when it has none that reads as one. */
export function lireVersion(fiche: Fiche): number | null {
  const v = fiche.version_enregistrement;
  if (v === undefined || v === null) return null;
  if (typeof v === "string" && v.trim() === "") return null;
  const n = typeof v === "number" ? v : Number(v);
  return Number.isFinite(n) ? n : null;
}

/** The version shown in the dialogue and used to settle a conflict: 1 when missing. */
export function versionOuUn(fiche: Fiche): number {
  return lireVersion(fiche) ?? 1;
}

/** A field value as the dialogue shows it: "—" when missing or null. */
export function valeurAffichee(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return "—";
  if (typeof valeur === "string") return valeur;
  if (typeof valeur === "object") return JSON.stringify(valeur);
  return String(valeur);
}

export interface LigneComparaison {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differe: boolean;
}

/**
 * The rows of the comparison table: every key of the local record in its order, then the keys
 * of the remote one not yet listed, bookkeeping keys left out; the field's label when the table
 * is a module's, else the key.
 */
export function lignesComparaison(table: string, local: Fiche, distant: Fiche): LigneComparaison[] {
  const module = moduleParTable(table);
  const cles: string[] = [];
  for (const cle of [...Object.keys(local), ...Object.keys(distant)]) {
    if (!CLES_TECHNIQUES.includes(cle) && !cles.includes(cle)) cles.push(cle);
  }
  return cles.map((cle) => {
    const a = valeurAffichee(local[cle]);
    const b = valeurAffichee(distant[cle]);
    const libelle = module?.champs.find((c) => c.cle === cle)?.libelle ?? cle;
    return { cle, libelle, local: a, distant: b, differe: a !== b };
  });
}

/**
 * True when the dialogue would show at least one differing row. Two records that differ only
 * in bookkeeping keys, or in the order of their keys, are the same for the user.
 */
export function differentPourUtilisateur(table: string, local: Fiche, distant: Fiche): boolean {
  return lignesComparaison(table, local, distant).some((l) => l.differe);
}

export interface ResultatFusion {
  ajouts: Fiche[];
  remplacements: Fiche[];
  conflits: Conflit[];
}

/**
 * Merge rule of one table, incoming records in their order against the local ones by `id`:
 * none here → add; higher incoming version → replace; equal versions that the user would see
 * as different → conflict; anything else → nothing. A record without a version is neither
 * higher nor lower than another; two without one count as equal.
 */
export function regleFusion(locaux: readonly Fiche[], entrants: readonly Fiche[], table: string): ResultatFusion {
  const parId = new Map<string, Fiche>();
  for (const l of locaux) parId.set(String(l.id), l);
  const resultat: ResultatFusion = { ajouts: [], remplacements: [], conflits: [] };
  for (const entrant of entrants) {
    const id = String(entrant.id);
    const local = parId.get(id);
    if (!local) {
      resultat.ajouts.push(entrant);
      continue;
    }
    const ve = lireVersion(entrant);
    const vl = lireVersion(local);
    if (ve !== null && vl !== null && ve > vl) {
      resultat.remplacements.push(entrant);
    } else if (ve === vl && differentPourUtilisateur(table, local, entrant)) {
      resultat.conflits.push({ table, id, local, distant: entrant, source: "paquet" });
    }
  }
  return resultat;
}

/** The record that settles a conflict: the chosen side, above both versions, as a new operation. */
export function ficheResolue(conflit: Conflit, choix: ChoixConflit, opUuid: string, maintenantIso: string): Fiche {
  const version = Math.max(versionOuUn(conflit.local), versionOuUn(conflit.distant)) + 1;
  const source = choix === "local" ? conflit.local : conflit.distant;
  return { ...source, version_enregistrement: version, op_uuid: opUuid, modifie_le: maintenantIso };
}
