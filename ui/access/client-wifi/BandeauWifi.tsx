// Status banner of a collaborator's browser, above the header of the main screens.
import { libelleRole } from "../../socle/registres/roles";
import type { EtatSynchro } from "./session";
import "./client-wifi.css";

export interface ProprietesBandeauWifi {
  nomComplet: string;
  role: string;
  enLigne: boolean;
  /** Number of changes waiting in the offline queue. */
  enAttente: number;
  /** Progress and outcome of "Synchroniser" (nothing shown before it was pressed). */
  synchro?: EtatSynchro;
  onSynchroniser: () => void;
  onDeconnexion: () => void;
}

export const COULEUR_EN_LIGNE = "#1D3F91";
export const COULEUR_HORS_LIGNE = "#B45309";

export function texteSynchro(s: EtatSynchro | undefined): string {
  if (!s) return "";
  switch (s.etat) {
    case "en-cours":
      return "Synchronisation…";
    case "fait":
      return `Synchronisé à ${s.heure}`;
    case "echec":
      return s.message;
    default:
      return "";
  }
}

export function BandeauWifi({ nomComplet, role, enLigne, enAttente, synchro, onSynchroniser, onDeconnexion }: ProprietesBandeauWifi) {
  const enCours = synchro?.etat === "en-cours";
  const issue = texteSynchro(synchro);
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
      <span className={`wifi-bandeau-synchro ${synchro?.etat === "echec" ? "echec" : ""}`} role="status">
        {issue}
      </span>
      <span className="wifi-bandeau-actions">
        <button type="button" onClick={onSynchroniser} disabled={enCours} aria-busy={enCours}>
          Synchroniser
        </button>
        <button type="button" onClick={onDeconnexion}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
