// The list view's state: search, status filter and sort (remembered per module), the rows shown,
// the selection, the view (list, form or sheet) with the list's scroll position, and the record
// the sheet shows.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import type { VueModule } from "../../socle/shell/ecran";
import {
  basculerTout as selectionApresTout,
  baseIndicateurs,
  etatListeInitial,
  filtrerEnregistrements,
  memoriserEtatListe,
  trierEnregistrements,
  type EtatListe,
} from "./espace-logique";

export interface Liste {
  liste: EtatListe;
  changerListe(modif: Partial<EtatListe>): void;
  /** The records shown, sorted then filtered. */
  affiches: Valeurs[];
  /** The records the indicator cards count. */
  base: readonly Valeurs[];
  selection: Set<string>;
  basculer(id: string): void;
  basculerTout(): void;
  retirerDeSelection(ids: readonly string[]): void;
  vue: VueModule;
  /** Leaves the list for a form or the sheet: remembers where the list was scrolled, goes to the top. */
  quitterListe(vers: Exclude<VueModule, "liste">): void;
  /** Back to the list at its remembered position (next frame). */
  revenirListe(): void;
  selectionne: Valeurs | null;
  setSelectionne(s: Valeurs | null | ((s: Valeurs | null) => Valeurs | null)): void;
}

function defilerVers(y: number): void {
  requestAnimationFrame(() => window.scrollTo({ top: y, left: 0, behavior: "instant" }));
}

export function useListe(module: ModuleDefinition, modeFormation: boolean, enregistrements: Valeurs[]): Liste {
  const [liste, setListe] = useState<EtatListe>(() => etatListeInitial(module));
  const [selection, setSelection] = useState<Set<string>>(() => new Set());
  const [vue, setVue] = useState<VueModule>("liste");
  const [selectionne, setSelectionne] = useState<Valeurs | null>(null);
  const scrollMemo = useRef(0);

  // Showing a module: on first display and whenever the module or the training flag changes.
  useEffect(() => {
    setVue("liste");
    setSelection(new Set());
    setSelectionne(null);
    const etat = etatListeInitial(module);
    setListe(etat);
    scrollMemo.current = etat.scrollY;
  }, [module, modeFormation]);

  // Sorting first and filtering after gives the same rows in the same order, and a keystroke in
  // the search box then only filters.
  const tries = useMemo(() => trierEnregistrements(module, enregistrements, liste.triColonne, liste.triSens), [module, enregistrements, liste.triColonne, liste.triSens]);
  const affiches = useMemo(() => filtrerEnregistrements(module, tries, liste.recherche, liste.filtreStatut), [module, tries, liste.recherche, liste.filtreStatut]);
  const base = useMemo(() => baseIndicateurs(affiches), [affiches]);

  const changerListe = (modif: Partial<EtatListe>) => {
    setListe((l) => {
      const suivant = { ...l, ...modif };
      memoriserEtatListe(module.id, suivant);
      return suivant;
    });
  };

  const quitterListe = (vers: Exclude<VueModule, "liste">) => {
    if (vue === "liste") scrollMemo.current = window.scrollY;
    memoriserEtatListe(module.id, { ...liste, scrollY: scrollMemo.current });
    window.scrollTo({ top: 0, left: 0, behavior: "instant" });
    setVue(vers);
  };

  const revenirListe = () => {
    setVue("liste");
    defilerVers(scrollMemo.current);
  };

  const basculer = useCallback((id: string) => {
    setSelection((s) => {
      const suivante = new Set(s);
      if (suivante.has(id)) suivante.delete(id);
      else suivante.add(id);
      return suivante;
    });
  }, []);

  return {
    liste,
    changerListe,
    affiches,
    base,
    selection,
    basculer,
    basculerTout: () => setSelection((s) => selectionApresTout(s, affiches)),
    retirerDeSelection: (ids) => setSelection((s) => new Set([...s].filter((id) => !ids.includes(id)))),
    vue,
    quitterListe,
    revenirListe,
    selectionne,
    setSelectionne,
  };
}
