// The team screen's registry entry. What the screen shares with the rest of the page (the server
// status, the invitations, the exchange cycle, the message line that conflict settling writes to
// too) is held at the application root, which hands it down through `FournisseurEquipe`.
import { createContext, useContext, type ReactNode } from "react";
import { hotePresent, invoke } from "../../engine/commun/hote";
import type { Account } from "../../engine/donnees/db";
import { ECRAN_SECONDAIRE, type ContexteEcran, type EntreeEcran } from "../../engine/shell/ecran";
import { CodeQr } from "../qr/CodeQr";
import type { Conflit } from "../synchro/fusion";
import type { CycleEchange } from "./cycle-echange";
import { EcranEquipe } from "./EcranEquipe";
import type { Invitation } from "./invitations";
import type { EtatServeurWifi } from "./serveur";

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

const ContexteEquipe = createContext<ValeurEquipe | null>(null);

export function FournisseurEquipe({ valeur, children }: { valeur: ValeurEquipe; children: ReactNode }) {
  return <ContexteEquipe.Provider value={valeur}>{children}</ContexteEquipe.Provider>;
}

function EcranEquipeRegistre(c: ContexteEcran) {
  const e = useContext(ContexteEquipe);
  if (!e) return null;
  return (
    <EcranEquipe
      compte={c.compte}
      structure={c.structure}
      etatServeur={e.etatServeur}
      onEtatServeur={e.onEtatServeur}
      invitations={e.invitations}
      onInvitations={e.onInvitations}
      onComptes={e.onComptes}
      message={e.message}
      onMessage={e.onMessage}
      hote={hotePresent()}
      invoke={invoke}
      echange={e.cycle}
      appareil={c.identifiantAppareil}
      onDonneesModifiees={() => void c.rafraichirCompteurs()}
      onConflits={e.onConflits}
      qr={(lien) => <CodeQr texte={lien} taillePixels={200} tailleAffichee={176} />}
    />
  );
}

export const ecranEquipe: EntreeEcran = {
  ecran: "equipe",
  titreDefaut: "Équipe & Wi-Fi local",
  ...ECRAN_SECONDAIRE,
  permission: "peutGererEquipe",
  proprietaireSeulement: true,
  menu: { icone: "equipe", menuPrincipal: "Équipe & Wi-Fi", menuPlus: "Équipe & Wi-Fi", barreLaterale: "Équipe" },
  chargerALOuverture: (shell) => void shell.rechargerComptes(),
  Composant: EcranEquipeRegistre,
};
