// What the shell hands to the screens it mounts, and the conventions screens share with it.
import type { ModuleDefinition } from "../catalogue";
import type { Role } from "../roles";
import type { Structure } from "../structure";

/** The workspace's own view of a module. */
export type VueModule = "liste" | "formulaire" | "fiche";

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

/** Properties of the module workspace (screen `module`). */
export interface ProprietesEcranModule {
  config: ModuleDefinition;
  /** `identifiant` of the signed-in account. */
  utilisateur: string;
  role: Role;
  /** Currency label of the organisation settings. */
  devise: string;
  structure: Structure;
  modeFormation: boolean;
  /** Collaborator page only: the snapshot tables. */
  tablesExternes?: TablesExternes;
  /** Collaborator page only: sends one change to the owner's server. */
  onMutationExterne?: (m: DemandeMutation) => Promise<ResultatMutation>;
  onDirtyChange: (modifie: boolean) => void;
  onVueChange: (vue: VueModule, titre?: string) => void;
  /** Selects that module and switches training mode on. */
  onEntrainerFormulaire: (moduleId: string) => void;
  /** Records changed: the shell refreshes its counts. */
  onDonneesModifiees: () => void;
}

/** Window events between the shell and the screens. */
export const EVENEMENT_RETOUR = "kalixo-back";
export const EVENEMENT_RETOUR_CALENDRIER = "kalixo-back-cal";
export const EVENEMENT_RETOUR_MODULE = "kalixo-back-module";

/**
 * A date field marks its open calendar popover with this attribute; the back request then only
 * closes the popover (by dispatching EVENEMENT_RETOUR_CALENDRIER).
 */
export const ATTRIBUT_CALENDRIER_OUVERT = "data-calendrier-ouvert";
