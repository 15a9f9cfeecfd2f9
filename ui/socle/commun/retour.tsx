// The back request: one step back, taken by the innermost open thing. Whatever can take a step
// (a calendar popover, a modal, a menu, the workspace's views, the navigation stack) registers a
// handler while it is open; a request asks the handlers in the order of their steps below, the
// most recently registered first within a step, and stops at the first one that takes it.
//
// The window event "kalixo-back" is the entry point for the header's back button, the context
// bar's "Retour" and any host that maps a hardware back key onto it; the parts of the interface
// reach each other only through the handlers.
import { createContext, useContext, useEffect, useMemo, useRef, type ReactNode } from "react";

export const EVENEMENT_RETOUR = "kalixo-back";

/** Asks for one step back, as the header's back button does. */
export function demanderRetour(): void {
  window.dispatchEvent(new Event(EVENEMENT_RETOUR));
}

/**
 * The steps of a back request, first asked first. Gaps leave room for steps to come; any value
 * between two steps places a handler between them.
 */
export const ETAPES_RETOUR = {
  /** An open date calendar popover closes, and nothing else moves. */
  calendrier: 100,
  /** The navigation guard's question closes, staying on the form. */
  garde: 200,
  /** The backup pass-phrase dialogue closes. */
  phraseSecrete: 300,
  /** Pending sync conflicts are dropped, which closes their dialogue. */
  conflits: 400,
  /** An open menu closes (both menus). */
  menus: 500,
  /** The workspace closes one of its modals or drawers, or goes from a form or sheet to its list. */
  espace: 600,
  /** The navigation stack takes the user to the previous screen. */
  pile: 700,
} as const;

/** Takes the step and answers true, or answers false to leave it to the next handler. */
export type GestionnaireRetour = () => boolean;

interface Inscription {
  etape: number;
  rang: number;
  traiter: GestionnaireRetour;
}

/** The registered handlers of one page. */
export class PileRetour {
  private inscrits: Inscription[] = [];
  private rang = 0;

  /** Registers a handler at a step; the returned function removes it. */
  inscrire(etape: number, traiter: GestionnaireRetour): () => void {
    const inscription: Inscription = { etape, rang: this.rang++, traiter };
    this.inscrits.push(inscription);
    return () => {
      this.inscrits = this.inscrits.filter((i) => i !== inscription);
    };
  }

  /** One back request: true when a handler took the step. */
  retour(): boolean {
    const ordre = [...this.inscrits].sort((a, b) => a.etape - b.etape || b.rang - a.rang);
    return ordre.some((i) => i.traiter());
  }
}

const ContexteRetour = createContext<PileRetour | null>(null);

/** Holds the page's handlers and answers the "kalixo-back" window event with one request. */
export function FournisseurRetour({ pile, children }: { pile?: PileRetour; children: ReactNode }) {
  const propre = useMemo(() => pile ?? new PileRetour(), [pile]);
  useEffect(() => {
    const surRetour = () => void propre.retour();
    window.addEventListener(EVENEMENT_RETOUR, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, surRetour);
  }, [propre]);
  return <ContexteRetour.Provider value={propre}>{children}</ContexteRetour.Provider>;
}

/**
 * Registers `traiter` at `etape` while `actif` holds. `traiter` answers false to pass the step on
 * (anything else takes it); the latest `traiter` is the one called. Outside a FournisseurRetour
 * nothing is registered.
 */
export function useRetour(etape: number, actif: boolean, traiter: () => boolean | void): void {
  const pile = useContext(ContexteRetour);
  const dernier = useRef(traiter);
  dernier.current = traiter;
  useEffect(() => {
    if (!pile || !actif) return;
    return pile.inscrire(etape, () => dernier.current() !== false);
  }, [pile, etape, actif]);
}
