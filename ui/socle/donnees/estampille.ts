// The stamp every record write puts on the row, wherever the write goes (this device's database or
// a mutation sent to the owner's server): `id`, `op_uuid`, `version_enregistrement`, `cree_le`,
// `modifie_le`.

import { horodatageIso, nouvelUuid } from "../commun/formats";

export interface Estampille {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
}

/** A value as a non-empty text, or null (nothing, or an empty text). */
function texteNonVide(v: unknown): string | null {
  if (v == null) return null;
  const t = String(v);
  return t === "" ? null : t;
}

/** The row's `id` and `op_uuid`: the values' own, as text, or a new random UUID for each one missing or empty. */
export function identifiantsEcriture(valeurs: { id?: unknown; op_uuid?: unknown }): { id: string; op_uuid: string } {
  return { id: texteNonVide(valeurs.id) ?? nouvelUuid(), op_uuid: texteNonVide(valeurs.op_uuid) ?? nouvelUuid() };
}

/** The version after `depart`; 1 for a new row or one without a usable version (a number ≥ 1, its whole part counts). */
export function versionSuivante(depart: unknown): number {
  const v = depart == null || depart === "" ? NaN : Number(depart);
  return Number.isFinite(v) && v >= 1 ? Math.trunc(v) + 1 : 1;
}

/**
 * The stamp of one write. `depart` is what the write starts from: the version it replaces (none for a
 * new row) and the row's creation time, kept when it is a non-empty text (else the row is created now).
 */
export function estampiller(
  identifiants: { id: string; op_uuid: string },
  depart: { version?: unknown; creeLe?: unknown },
  maintenant: string = horodatageIso(),
): Estampille {
  return {
    id: identifiants.id,
    op_uuid: identifiants.op_uuid,
    version_enregistrement: versionSuivante(depart.version),
    cree_le: typeof depart.creeLe === "string" && depart.creeLe !== "" ? depart.creeLe : maintenant,
    modifie_le: maintenant,
  };
}
