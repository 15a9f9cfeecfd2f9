// The shapes exchanged with the owner's LAN server by a collaborator page: snapshot rows and one
// change sent at a time.

/** One row as received from the LAN server's snapshot (collaborator page). */
export type LigneExterne = { [cle: string]: unknown };
export type TablesExternes = { readonly [table: string]: readonly LigneExterne[] };

/** One change sent by a collaborator page to the owner's server. */
export interface DemandeMutation {
  type: "upsert" | "delete";
  table: string;
  record?: LigneExterne;
  id?: string;
  base_version?: number;
}

export interface ResultatMutation {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: LigneExterne;
  message?: string;
}
