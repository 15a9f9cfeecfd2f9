// What the frame draws from (the shell's state) and the operations its controls call.
import type { Permissions } from "../registres/roles";
import type { Disposition, Theme } from "./affichage";
import type { EntreeEcran, VueModule } from "./ecran";

export interface EtatCadre {
  /** The registry: every screen the frame may offer, in menu order. */
  ecrans: readonly EntreeEcran[];
  disposition: Disposition;
  theme: Theme;
  ecran: string;
  moduleId: string;
  permissions: Permissions;
  estSecondaire: boolean;
  identifiant: string;
  menuOuvert: boolean;
  plusOuvert: boolean;
  barreRepliee: boolean;
  clavierOuvert: boolean;
  vueModule: VueModule;
  modeFormation: boolean;
}

export interface ActionsCadre {
  ouvrirEcran(ecran: string, reinitialiser?: boolean): void;
  ouvrirModule(moduleId: string): void;
  verrouiller(): void;
  basculerTheme(): void;
  basculerMenu(): void;
  basculerPlus(): void;
  fermerMenus(): void;
  basculerBarre(): void;
  quitterFormation(): void;
}

export interface ProprietesCadre {
  etat: EtatCadre;
  actions: ActionsCadre;
}
