// The inactivity lock of an open session on the owner's device: 15 minutes without a key or
// pointer press, or 15 minutes hidden, lock it with the matching reason.
import { LIMITE_INACTIVITE_MS, RAISON_ARRIERE_PLAN, RAISON_INACTIVITE } from "../access/connexion/veille";
import { useVeilleInactivite } from "../access/connexion/useVeilleInactivite";

export function useVerrouInactivite(ouverte: boolean, verrouiller: (raison: string) => void): void {
  useVeilleInactivite(ouverte, LIMITE_INACTIVITE_MS, {
    inactivite: () => verrouiller(RAISON_INACTIVITE),
    arrierePlan: () => verrouiller(RAISON_ARRIERE_PLAN),
  });
}
