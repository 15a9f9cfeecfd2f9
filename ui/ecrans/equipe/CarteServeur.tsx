// Team screen card "Partage Wi-Fi local": the LAN server switch, the message line, and the devices
// connected while the server runs.
import { BandeauMessage } from "../../socle/commun/BandeauMessage";
import { libelleRole } from "../../socle/registres/roles";
import { heureLocale } from "../../socle/commun/formats";
import type { EtatServeurWifi, SessionWifi } from "../../access/equipe/serveur";


export interface ProprietesCarteServeur {
  etat: EtatServeurWifi;
  message: string;
  onFermerMessage: () => void;
  occupe: boolean;
  onBasculer: () => void;
  onRevoquer: (s: SessionWifi) => void;
}

export function CarteServeur({ etat, message, onFermerMessage, occupe, onBasculer, onRevoquer }: ProprietesCarteServeur) {
  const actif = etat.actif;
  return (
    <section className="carte equipe-carte">
      <h1 className="ecran-titre">Équipe &amp; Wi-Fi local</h1>
      <div className="equipe-serveur">
        <div className="equipe-serveur-texte">
          <h2 className="equipe-titre">Partage Wi-Fi local multi-appareils</h2>
          <p className="equipe-aide">
            Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via
            leur navigateur ou QR Code sur le même réseau Wi-Fi.
          </p>
          <span className={`equipe-badge ${actif ? "actif" : ""}`}>{actif ? `Actif · ${etat.url_base}` : "Serveur Wi-Fi arrêté"}</span>
        </div>
        <button type="button" className={`bouton ${actif ? "destructif" : "primaire"}`} onClick={onBasculer} disabled={occupe}>
          {actif ? "Arrêter le partage Wi-Fi" : "Activer le partage Wi-Fi local"}
        </button>
      </div>
      {message && (
        <BandeauMessage genre="info" onFermer={onFermerMessage}>
          {message}
        </BandeauMessage>
      )}
      {actif && (
        <div className="equipe-appareils">
          <h3 className="equipe-sous-titre">Appareils secondaires connectés ({etat.sessions.length})</h3>
          {etat.sessions.length === 0 ? (
            <p className="equipe-vide">
              Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code
              ou son lien d'invitation (15 min).
            </p>
          ) : (
            <div className="tableau-defilant">
              <table className="tableau-journal equipe-table" aria-label="Appareils secondaires connectés">
                <thead>
                  <tr>
                    <th scope="col">Collaborateur</th>
                    <th scope="col">Rôle</th>
                    <th scope="col">Appareil</th>
                    <th scope="col">Dernière activité</th>
                    <th scope="col">Action</th>
                  </tr>
                </thead>
                <tbody>
                  {etat.sessions.map((s) => (
                    <tr key={s.token}>
                      <td data-libelle="Collaborateur">
                        {s.nom_complet} ({s.identifiant})
                      </td>
                      <td data-libelle="Rôle">{libelleRole(s.role)}</td>
                      <td data-libelle="Appareil">{s.device_label}</td>
                      <td data-libelle="Dernière activité">{heureLocale(new Date(s.derniere_activite_ms), true)}</td>
                      <td className="equipe-actions">
                        <button type="button" className="bouton destructif petit" disabled={occupe} onClick={() => onRevoquer(s)}>
                          Révoquer cet appareil
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
