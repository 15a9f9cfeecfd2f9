// React side of a collaborator's session: the state to render from, and the timers that run
// while a session is open (refresh or replay every 4 s, sign-out after 5 minutes without a key
// or pointer press, or 5 minutes in the background).
import { useEffect, useSyncExternalStore } from "react";
import { useVeilleInactivite } from "../connexion/useVeilleInactivite";
import { MESSAGE_ARRIERE_PLAN, MESSAGE_INACTIVITE, type ClientWifi, type EtatClientWifi } from "./session";
import { useEvenementsClientWifi } from "./useEvenementsClientWifi";

export const PERIODE_SYNCHRO_MS = 4_000;
export const LIMITE_INACTIVITE_WIFI_MS = 300_000;

export function useEtatClientWifi(client: ClientWifi): EtatClientWifi {
  return useSyncExternalStore(client.abonner, client.etat, client.etat);
}

/** Runs the session timers while `actif` (a token and an account are present). */
export function useMinuteriesClientWifi(client: ClientWifi, actif: boolean): void {
  // Besides the rounds: a change on the server is read the moment it is announced.
  useEvenementsClientWifi(client, actif);
  // Back on the network, or back in front of the user (a phone slows or stops the timers of a page
  // it does not show): one round at once rather than at the next tick.
  const surRetour = () => {
    if (document.visibilityState !== "hidden") void client.synchroniser().catch(() => undefined);
  };
  useEffect(() => {
    if (!actif) return;
    const synchro = setInterval(() => {
      // Not awaited: a slow network may have two rounds in flight; each reads the queue afresh.
      void client.synchroniser().catch(() => undefined);
    }, PERIODE_SYNCHRO_MS);
    window.addEventListener("online", surRetour);
    return () => {
      clearInterval(synchro);
      window.removeEventListener("online", surRetour);
    };
  }, [client, actif]);
  useVeilleInactivite(actif, LIMITE_INACTIVITE_WIFI_MS, {
    inactivite: () => void client.deconnecter(MESSAGE_INACTIVITE),
    arrierePlan: () => void client.deconnecter(MESSAGE_ARRIERE_PLAN),
    visibilite: surRetour,
  });
}
