// The screen registry's vocabulary: what a screen declares about itself (its entry) and what the
// shell hands it when it is shown. Each feature folder exports its entry; the application root
// lists them, and the frame, the menus and the navigation read that list only.
import type { ComponentType } from "react";
import type { DemandeMutation, ResultatMutation, TablesExternes } from "../donnees/mutations";
import type { Account } from "../donnees/schema";
import type { ModuleDefinition, Valeurs } from "../registres/catalogue-types";
import type { Permissions, Role } from "../registres/roles";
import type { Structure } from "../registres/structure";

/** The home screen: the root of the navigation stack. */
export const ECRAN_ACCUEIL = "accueil";
/** The module workspace; which module it shows is the shell's current module. */
export const ECRAN_MODULE = "module";

/** The workspace's own view of a module, as it reports it to the shell. */
export type VueModule = "liste" | "formulaire" | "fiche";

/** Where a screen's entries are drawn; each label given draws one entry. */
export interface PlacementMenu {
  icone: string;
  /** Main menu, section "Administration & Outils". */
  menuPrincipal?: string;
  /** "Plus" menu (phones), section "Administration & Outils". */
  menuPlus?: string;
  /** Side bar (tablets and desktops), lower group. */
  barreLaterale?: string;
  /** Icon button in the header's right group (not on phones); the label is its accessible name. */
  entete?: string;
}

/** What the shell hands to the screen it shows. */
export interface ContexteEcran {
  compte: Account;
  role: Role;
  permissions: Permissions;
  /** A collaborator's browser (page served by the owner's LAN server). */
  estSecondaire: boolean;
  structure: Structure;
  telephone: boolean;
  modeFormation: boolean;
  /** The current module. */
  module: ModuleDefinition;
  /** Records per module id (training records left out). */
  enregistrementsParModule: { readonly [moduleId: string]: number };
  /** The device short identifier ("NDR-…"). */
  identifiantAppareil: string;
  /** Collaborator page only: the snapshot tables. */
  tablesExternes?: TablesExternes;
  /** Collaborator page only: sends one change to the owner's server. */
  onMutationExterne?: (m: DemandeMutation) => Promise<ResultatMutation>;
  /** Collaborator page only: whether the owner's server answered the last request. */
  enLigne?: boolean;
  /** Collaborator page only: the signed-in account's changes waiting in the offline queue. */
  enAttenteWifi?: number;
  /** Owner's page: moves on when the exchange has written other devices' changes; open lists reload. */
  revisionDonneesExternes?: number;
  /** Records or settings changed on this page: the owner's exchange runs at once when the server runs. */
  signalerDonneesModifiees?(): void;
  ouvrirEcran(ecran: string, reinitialiser?: boolean): void;
  ouvrirModule(moduleId: string): void;
  rafraichirCompteurs(): Promise<void>;
  /** The workspace reports a changed form (the navigation guard asks before leaving it). */
  signalerFormulaireModifie(modifie: boolean): void;
  /** The workspace reports its view (the bottom bar hides outside the list). */
  signalerVueModule(vue: VueModule, titre?: string): void;
  /** Makes that module current and switches training mode on. */
  entrerFormation(moduleId: string): void;
  /** Replaces the organisation settings in use (after a save or a restore). */
  changerStructure(structure: Structure): void;
  /** Opens a record's sheet in its module. */
  ouvrirFiche(moduleId: string, id: string): void;
  /** The record whose sheet the current module should open once loaded, if any. */
  ficheAOuvrir?: string;
  /** The workspace opened (or could not find) `ficheAOuvrir`. */
  ficheOuverte(): void;
  /** Opens a module's new-record form with these values set (the vaccination calendar's doses). */
  ouvrirNouveau?(moduleId: string, valeurs: Valeurs): void;
  /** The values of the new record whose form the current module should open, if any. */
  nouveauAOuvrir?: Valeurs;
  /** The workspace opened `nouveauAOuvrir`. */
  nouveauOuvert?(): void;
}

/** Loads the shell itself may have to do when a screen is shown. */
export interface ChargementsShell {
  rafraichirCompteurs(): Promise<void>;
  rechargerComptes(): Promise<void>;
}

/** One screen of the application, as its feature folder declares it. */
export interface EntreeEcran {
  ecran: string;
  /** The title of the phone context bar. */
  titreDefaut: string;
  /** An administrative or help screen, off the main path (home and modules are not). */
  estAnnexe: boolean;
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
  /** The permission an account needs to open the screen and see its entries; none: everybody. */
  permission?: keyof Permissions;
  /** Never offered nor opened on a collaborator page. */
  proprietaireSeulement?: boolean;
  /** Where the screen's entries are drawn; none: reached by other means only. */
  menu?: PlacementMenu;
  /** Runs each time the screen is shown by an open or a back step. */
  chargerALOuverture?: (shell: ChargementsShell) => void;
  Composant: ComponentType<ContexteEcran>;
  /** Fetches the component's code ahead of its first drawing (screens loaded on demand, see ecran-differe). */
  precharger?: () => Promise<void>;
}

/** Descriptor flags of an administrative or help screen: context bar and home button, no bottom bar. */
export const ECRAN_SECONDAIRE = {
  estAnnexe: true,
  afficherBarreContextuelle: true,
  afficherBarreInferieure: false,
  afficherBoutonAccueil: true,
} as const satisfies Partial<EntreeEcran>;

/** The entry of a screen id; unknown ids give undefined. */
export function entreeEcran(ecrans: readonly EntreeEcran[], ecran: string): EntreeEcran | undefined {
  return ecrans.find((e) => e.ecran === ecran);
}

/** Whether a screen may be opened (and its entries drawn) with these permissions. */
export function ecranAutorise(entree: EntreeEcran | undefined, permissions: Permissions, estSecondaire: boolean): boolean {
  if (!entree) return false;
  if (entree.proprietaireSeulement && estSecondaire) return false;
  return entree.permission === undefined || permissions[entree.permission];
}
