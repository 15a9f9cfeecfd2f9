// The activity watch: a key or pointer press resets the last-activity time; a check every 15 s
// and the return from the background compare elapsed time with the limit. Also the limits and the
// lock reasons shown by the lock screen.

export const RAISON_DEMARRAGE = "Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.";
export const RAISON_MANUELLE = "Session verrouillée manuellement.";
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = "Verrouillage automatique après 15 minutes en arrière-plan.";

/** Owner's device: lock after this long without a key or pointer press, or this long hidden. */
export const LIMITE_INACTIVITE_MS = 900_000;
export const PERIODE_VEILLE_MS = 15_000;

export type Verdict = "rien" | "inactivite" | "arriere-plan";

export interface EtatVeille {
  derniereActivite: number;
  cacheDepuis: number | null;
}

export function nouvelleVeille(maintenant: number): EtatVeille {
  return { derniereActivite: maintenant, cacheDepuis: null };
}

export function activite(e: EtatVeille, maintenant: number): EtatVeille {
  return { ...e, derniereActivite: maintenant };
}

export function controlePeriodique(e: EtatVeille, maintenant: number, limite: number): Verdict {
  return maintenant - e.derniereActivite >= limite ? "inactivite" : "rien";
}

/** Visibility change: notes the hiding time, or judges the time spent hidden on return. */
export function changementVisibilite(
  e: EtatVeille,
  cache: boolean,
  maintenant: number,
  limite: number,
): { etat: EtatVeille; verdict: Verdict } {
  if (cache) return { etat: { ...e, cacheDepuis: maintenant }, verdict: "rien" };
  if (e.cacheDepuis !== null && maintenant - e.cacheDepuis >= limite) return { etat: e, verdict: "arriere-plan" };
  return { etat: { ...e, cacheDepuis: null }, verdict: "rien" };
}
