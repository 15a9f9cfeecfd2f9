// The inactivity lock of an open session on the owner's device: 15 minutes without a key or
// pointer press, or 15 minutes hidden, lock it with the matching reason.
import { useEffect, useRef } from "react";
import {
  LIMITE_INACTIVITE_MS,
  PERIODE_VEILLE_MS,
  RAISON_ARRIERE_PLAN,
  RAISON_INACTIVITE,
  activite,
  changementVisibilite,
  controlePeriodique,
  nouvelleVeille,
} from "../../access/connexion/veille";

export function useVerrouInactivite(ouverte: boolean, verrouiller: (raison: string) => void): void {
  const rappel = useRef(verrouiller);
  rappel.current = verrouiller;
  useEffect(() => {
    if (!ouverte) return;
    let veille = nouvelleVeille(Date.now());
    const surActivite = () => {
      veille = activite(veille, Date.now());
    };
    const surVisibilite = () => {
      const r = changementVisibilite(veille, document.visibilityState === "hidden", Date.now(), LIMITE_INACTIVITE_MS);
      veille = r.etat;
      if (r.verdict === "arriere-plan") rappel.current(RAISON_ARRIERE_PLAN);
    };
    const minuterie = setInterval(() => {
      if (controlePeriodique(veille, Date.now(), LIMITE_INACTIVITE_MS) === "inactivite") rappel.current(RAISON_INACTIVITE);
    }, PERIODE_VEILLE_MS);
    window.addEventListener("pointerdown", surActivite, true);
    window.addEventListener("keydown", surActivite, true);
    document.addEventListener("visibilitychange", surVisibilite);
    return () => {
      clearInterval(minuterie);
      window.removeEventListener("pointerdown", surActivite, true);
      window.removeEventListener("keydown", surActivite, true);
      document.removeEventListener("visibilitychange", surVisibilite);
    };
  }, [ouverte]);
}
