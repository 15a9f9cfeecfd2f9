// Status banner of a collaborator's browser, above the header of the main screens.
import { libelleRole } from "../../engine/registres/roles";
import "./client-wifi.css";

export interface ProprietesBandeauWifi {
  nomComplet: string;
  role: string;
  enLigne: boolean;
  /** Number of changes waiting in the offline queue. */
  enAttente: number;
  onSynchroniser: () => void;
  onDeconnexion: () => void;
}

export const COULEUR_EN_LIGNE = "#1D3F91";
export const COULEUR_HORS_LIGNE = "#B45309";

export function BandeauWifi({ nomComplet, role, enLigne, enAttente, onSynchroniser, onDeconnexion }: ProprietesBandeauWifi) {
  return (
    <div
      className={`bandeau wifi-bandeau ${enLigne ? "en-ligne" : "hors-ligne"}`}
      role="region"
      aria-label="Session Wi-Fi équipe"
      style={{ background: enLigne ? COULEUR_EN_LIGNE : COULEUR_HORS_LIGNE }}
    >
      <span className="wifi-bandeau-etat">
        {`${enLigne ? "Connecté au Wi-Fi équipe" : "Hors ligne (brouillons locaux actifs)"} · ${nomComplet} (${libelleRole(role)})`}
      </span>
      {enAttente > 0 && <span className="wifi-bandeau-attente">{`· ${enAttente} opération(s) en attente`}</span>}
      <span className="wifi-bandeau-actions">
        <button type="button" onClick={onSynchroniser}>
          Synchroniser
        </button>
        <button type="button" onClick={onDeconnexion}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
