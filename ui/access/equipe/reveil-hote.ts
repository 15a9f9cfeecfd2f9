// The host tells the owner's page the moment a phone's change waits on the LAN server (an event on
// the page's window); the page then runs its exchange round at once instead of at the next 2-second
// tick. Rounds never overlap: a signal during a round gets one more round right after it.

import { unALaFois } from "../../socle/commun/un-a-la-fois";

/** Dispatched on the window by the desktop host (a `CustomEvent` without detail). */
export const EVENEMENT_CHANGEMENT_WIFI = "kalixo-changement-wifi";

/** While the timer's own round runs, the woken round is tried again this often. */
export const ATTENTE_TOUR_EN_COURS_MS = 20;

/** What this needs of the exchange cycle: one round, or null when a round is still running. */
export interface CycleReveillable {
  executer(): Promise<unknown>;
}

/** Listens on `cible` until the returned function is called. */
export function ecouterReveilHote(cycle: CycleReveillable, cible: EventTarget = window): () => void {
  let fini = false;
  const attendre = () => new Promise<void>((ok) => setTimeout(ok, ATTENTE_TOUR_EN_COURS_MS));

  const tourner = unALaFois(async () => {
    // A round that started before the signal may have pulled before the change arrived: the woken
    // round runs after it, never beside it.
    while (!fini && (await cycle.executer()) === null) await attendre();
  }, () => fini);
  const surSignal = () => void tourner();
  cible.addEventListener(EVENEMENT_CHANGEMENT_WIFI, surSignal);
  return () => {
    fini = true;
    cible.removeEventListener(EVENEMENT_CHANGEMENT_WIFI, surSignal);
  };
}
