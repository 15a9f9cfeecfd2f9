// The team state that the application root holds and hands down to the team screen: the server
// status, the invitations, the exchange cycle, the message line that conflict settling writes to too.
import { createContext, type ReactNode } from "react";
import type { Account } from "../../socle/donnees/db";
import type { Conflit } from "../../access/synchro/fusion";
import type { CycleEchange } from "../../access/equipe/cycle-echange";
import type { Invitation } from "../../access/equipe/invitations";
import type { EtatServeurWifi } from "../../access/equipe/serveur";

/** The team state held by the application root. */
export interface ValeurEquipe {
  etatServeur: EtatServeurWifi;
  onEtatServeur: (etat: EtatServeurWifi) => void;
  invitations: readonly Invitation[];
  onInvitations: (invitations: Invitation[]) => void;
  onComptes: (comptes: Account[]) => void;
  message: string;
  onMessage: (message: string) => void;
  cycle: CycleEchange;
  onConflits: (conflits: Conflit[]) => void;
}

export const ContexteEquipe = createContext<ValeurEquipe | null>(null);

export function FournisseurEquipe({ valeur, children }: { valeur: ValeurEquipe; children: ReactNode }) {
  return <ContexteEquipe.Provider value={valeur}>{children}</ContexteEquipe.Provider>;
}
