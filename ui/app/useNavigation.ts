// The current screen and module, the navigation stack, the module view and dirty form reported by
// the workspace, the navigation guard with its pending action, and training mode. Takes the back
// request's guard step (close the guard's question) and its last step (the stack).
import { useCallback, useMemo, useRef, useState } from "react";
import { ETAPES_RETOUR, useRetour } from "../socle/commun/retour";
import { CATALOGUE } from "../socle/registres/catalogue";
import type { Permissions } from "../socle/registres/roles";
import { ECRAN_ACCUEIL, ECRAN_MODULE, ecranAutorise, entreeEcran, type ChargementsShell, type EntreeEcran, type VueModule } from "../socle/shell/ecran";
import { depiler, empiler, type Emplacement } from "../socle/shell/navigation";

interface Lieu {
  ecran: string;
  moduleId: string;
  pile: Emplacement[];
}

export interface OptionsNavigation {
  ecrans: readonly EntreeEcran[];
  permissions: Permissions;
  estSecondaire: boolean;
  fermerMenus(): void;
  chargements: ChargementsShell;
}

export interface Navigation {
  ecran: string;
  moduleId: string;
  vueModule: VueModule;
  modeFormation: boolean;
  /** Bumped at every open screen, so that a screen opened again reloads what it shows. */
  ouverture: number;
  /** The navigation guard's question is showing. */
  gardeOuverte: boolean;
  ouvrirEcran(ecran: string, reinitialiser?: boolean): void;
  ouvrirModule(moduleId: string): void;
  /** Shows home with an empty stack, past the guard (after sign-in). */
  ouvrirAccueil(): void;
  signalerFormulaireModifie(modifie: boolean): void;
  signalerVueModule(vue: VueModule): void;
  entrerFormation(moduleId: string): void;
  quitterFormation(): void;
  /** Drops the pending action ("Continuer la saisie", or a lock). */
  abandonnerAttente(): void;
  /** "Quitter sans enregistrer": the pending action runs. */
  quitterSansEnregistrer(): void;
}

function ici(l: Lieu): Emplacement {
  return l.ecran === ECRAN_MODULE ? { ecran: ECRAN_MODULE, moduleId: l.moduleId } : { ecran: l.ecran };
}

function defilerEnHaut(): void {
  try {
    window.scrollTo(0, 0);
  } catch {
    /* not available */
  }
}

export function useNavigation(o: OptionsNavigation): Navigation {
  const [lieu, setLieu] = useState<Lieu>({ ecran: ECRAN_ACCUEIL, moduleId: CATALOGUE[0].id, pile: [] });
  const [vueModule, setVueModule] = useState<VueModule>("liste");
  const [formModifie, setFormModifie] = useState(false);
  const [enAttente, setEnAttente] = useState<(() => void) | null>(null);
  const [modeFormation, setModeFormation] = useState(false);
  const [ouverture, setOuverture] = useState(0);

  // The latest values, for held actions and the back request.
  const courant = useRef({ lieu, formModifie, options: o });
  courant.current = { lieu, formModifie, options: o };

  const apresDeplacement = useCallback(() => {
    setFormModifie(false);
    setVueModule("liste");
    courant.current.options.fermerMenus();
    defilerEnHaut();
  }, []);

  const garder = useCallback((action: () => void) => {
    const c = courant.current;
    if (c.lieu.ecran === ECRAN_MODULE && c.formModifie) {
      c.options.fermerMenus();
      setEnAttente(() => action);
      return;
    }
    action();
  }, []);

  const ouvrirEcran = useCallback(
    (cible: string, reinitialiser = false) => {
      const { options } = courant.current;
      const entree = entreeEcran(options.ecrans, cible);
      if (!ecranAutorise(entree, options.permissions, options.estSecondaire)) return;
      garder(() => {
        setLieu((l) => ({
          ...l,
          ecran: cible,
          pile: reinitialiser || cible === ECRAN_ACCUEIL ? [] : empiler(l.pile, ici(l), { ecran: cible }),
        }));
        setOuverture((n) => n + 1);
        apresDeplacement();
        entree?.chargerALOuverture?.(courant.current.options.chargements);
      });
    },
    [garder, apresDeplacement],
  );

  const ouvrirModule = useCallback(
    (moduleId: string) => {
      garder(() => {
        setLieu((l) => ({ ecran: ECRAN_MODULE, moduleId, pile: empiler(l.pile, ici(l), { ecran: ECRAN_MODULE, moduleId }) }));
        setOuverture((n) => n + 1);
        apresDeplacement();
      });
    },
    [garder, apresDeplacement],
  );

  const ouvrirAccueil = useCallback(() => {
    setLieu((l) => ({ ...l, ecran: ECRAN_ACCUEIL, pile: [] }));
    apresDeplacement();
  }, [apresDeplacement]);

  useRetour(ETAPES_RETOUR.garde, enAttente !== null, () => setEnAttente(null));

  useRetour(ETAPES_RETOUR.pile, true, () => {
    const { lieu: l, options } = courant.current;
    const { precedent, pile } = depiler(l.pile, l.ecran);
    if (!precedent) return false;
    setLieu((n) => ({
      ecran: precedent.ecran,
      moduleId: precedent.ecran === ECRAN_MODULE && precedent.moduleId ? precedent.moduleId : n.moduleId,
      pile,
    }));
    setFormModifie(false);
    setVueModule("liste");
    entreeEcran(options.ecrans, precedent.ecran)?.chargerALOuverture?.(options.chargements);
    return true;
  });

  const gardeOuverte = enAttente !== null;
  return useMemo(
    () => ({
      ecran: lieu.ecran,
      moduleId: lieu.moduleId,
      vueModule,
      modeFormation,
      ouverture,
      gardeOuverte,
      ouvrirEcran,
      ouvrirModule,
      ouvrirAccueil,
      signalerFormulaireModifie: setFormModifie,
      signalerVueModule: (vue: VueModule) => setVueModule(vue),
      entrerFormation: (moduleId: string) => {
        setLieu((l) => ({ ...l, moduleId }));
        setModeFormation(true);
      },
      quitterFormation: () => setModeFormation(false),
      abandonnerAttente: () => setEnAttente(null),
      quitterSansEnregistrer: () => {
        const action = enAttente;
        setEnAttente(null);
        setFormModifie(false);
        courant.current = { ...courant.current, formModifie: false };
        action?.();
      },
    }),
    [lieu.ecran, lieu.moduleId, vueModule, modeFormation, ouverture, gardeOuverte, enAttente, ouvrirEcran, ouvrirModule, ouvrirAccueil],
  );
}
