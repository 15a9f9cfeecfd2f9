// What the shell hands to the module workspace, and the workspace's own view of a module.
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import type { Role } from "../../socle/registres/roles";
import type { Structure } from "../../socle/registres/structure";
import type { DemandeMutation, ResultatMutation, TablesExternes } from "../../socle/donnees/mutations";
import type { VueModule } from "../../socle/shell/ecran";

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
  /** Collaborator page only: changes waiting in the offline queue; an offline message goes once none waits. */
  enAttenteWifi?: number;
  /** Owner's page: moves on when other devices' changes were written; the list reloads. */
  revisionDonneesExternes?: number;
  onDirtyChange: (modifie: boolean) => void;
  onVueChange: (vue: VueModule, titre?: string) => void;
  /** Selects that module and switches training mode on. */
  onEntrainerFormulaire: (moduleId: string) => void;
  /** Records changed: the shell refreshes its counts. */
  onDonneesModifiees: () => void;
  /** Opens the growth chart screen ("Courbes OMS" of the growth module). */
  onOuvrirCourbes?: () => void;
  /** A record whose sheet opens once the records are loaded; `onFicheOuverte` is called then. */
  ficheAOuvrir?: string;
  onFicheOuverte?: () => void;
  /** Opens the baby's vaccination calendar ("Calendrier PEV" of the vaccination module). */
  onOuvrirCalendrier?: () => void;
  /** Values of a new record whose form opens once the records are loaded; `onNouveauOuvert` is called then. */
  nouveauAOuvrir?: Valeurs;
  onNouveauOuvert?: () => void;
}
