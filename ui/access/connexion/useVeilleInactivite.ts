// The activity watch of an open session, on the owner's device and on a collaborator's page alike:
// a key or pointer press resets the last-activity time; a check every 15 s, and the return from the
// background, compare the elapsed time with the limit.
import { useEffect, useRef } from "react";
import { PERIODE_VEILLE_MS, activite, changementVisibilite, controlePeriodique, nouvelleVeille } from "./veille";

export interface ReactionsVeille {
  /** The limit passed without a key or pointer press. */
  inactivite: () => void;
  /** The page came back after the limit or more in the background. */
  arrierePlan: () => void;
  /** Any other visibility change (hidden, or back in time). */
  visibilite?: () => void;
}

/** Watches activity while `actif`; the reactions are read when they happen (the latest ones count). */
export function useVeilleInactivite(actif: boolean, limiteMs: number, reactions: ReactionsVeille): void {
  const rappels = useRef(reactions);
  rappels.current = reactions;
  useEffect(() => {
    if (!actif) return;
    let veille = nouvelleVeille(Date.now());
    const controle = setInterval(() => {
      if (controlePeriodique(veille, Date.now(), limiteMs) === "inactivite") rappels.current.inactivite();
    }, PERIODE_VEILLE_MS);
    const surActivite = () => {
      veille = activite(veille, Date.now());
    };
    const surVisibilite = () => {
      const r = changementVisibilite(veille, document.visibilityState === "hidden", Date.now(), limiteMs);
      veille = r.etat;
      if (r.verdict === "arriere-plan") rappels.current.arrierePlan();
      else rappels.current.visibilite?.();
    };
    window.addEventListener("pointerdown", surActivite, true);
    window.addEventListener("keydown", surActivite, true);
    document.addEventListener("visibilitychange", surVisibilite);
    return () => {
      clearInterval(controle);
      window.removeEventListener("pointerdown", surActivite, true);
      window.removeEventListener("keydown", surActivite, true);
      document.removeEventListener("visibilitychange", surVisibilite);
    };
  }, [actif, limiteMs]);
}
