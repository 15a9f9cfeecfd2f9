// What the page shows before a session is open: loading, a failed start, the join page, the
// first-start wizard and the lock screen, each in the reduced frame.
import type { ReactNode } from "react";
import { AssistantDemarrage } from "../ecrans/connexion/AssistantDemarrage";
import { EcranVerrouillage } from "../ecrans/connexion/EcranVerrouillage";
import { APPLICATION } from "../socle/commun/constantes";
import type { Account } from "../socle/donnees/db";
import type { Structure } from "../socle/registres/structure";
import type { Disposition } from "../socle/shell/affichage";
import { EnteteReduite } from "../socle/shell/Cadre";
import type { Session } from "./useSession";

/** The reduced frame; the page's own first frame (index.html) draws the same one before the interface runs. */
export function CadreReduit({ disposition, children }: { disposition: Disposition; children: ReactNode }) {
  return (
    <div className="cadre cadre-reduit">
      <EnteteReduite disposition={disposition} />
      <main className="cadre-principal">{children}</main>
    </div>
  );
}

export interface ProprietesAvantSession {
  session: Session;
  disposition: Disposition;
  onTerminer: (identifiant: string, pin: string, structure: Structure) => Promise<void>;
  onConnecte: (compte: Account) => void;
  /** A collaborator's page: whether its Wi-Fi session is open, and the join page shown until it is. */
  collaborateurConnecte?: boolean;
  pageRejoindre?: ReactNode;
}

/** The view for a page without an open session, or null once the full frame is due. */
export function vueAvantSession({ session, disposition, onTerminer, onConnecte, collaborateurConnecte, pageRejoindre }: ProprietesAvantSession): ReactNode | null {
  if (!session.demarre) {
    return session.erreurDemarrage ? (
      <div className="ecran-acces">
        <p className="erreur-formulaire" role="alert">
          {session.erreurDemarrage}
        </p>
      </div>
    ) : (
      <p className="chargement-initial">Chargement de {APPLICATION.nom}...</p>
    );
  }
  if (session.estSecondaire) {
    return collaborateurConnecte ? null : <CadreReduit disposition={disposition}>{pageRejoindre}</CadreReduit>;
  }
  if (!session.compte) {
    return (
      <CadreReduit disposition={disposition}>
        <AssistantDemarrage onTerminer={onTerminer} />
      </CadreReduit>
    );
  }
  if (session.verrouille) {
    return (
      <CadreReduit disposition={disposition}>
        <EcranVerrouillage comptes={session.comptes} raisonVerrouillage={session.raison} onConnecte={onConnecte} compteCourantId={session.compte.id} />
      </CadreReduit>
    );
  }
  return null;
}
