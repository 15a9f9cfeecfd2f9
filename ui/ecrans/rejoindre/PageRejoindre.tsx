// Join page of a collaborator's browser: the invitation code tab, then the sign-in tab with the
// first-access personalisation. Shown under the reduced header until a session opens.
import { useId, useState, type FormEvent } from "react";
import { APPLICATION } from "../../socle/commun/constantes";
import { genererSel, hacherSecret } from "../../socle/commun/secret";
import { libelleAppareil, type Chargeur, type ReponseConnexion } from "../../access/client-wifi/api";
import { connexionDirecte, soumettreConnexion, validerCode, type EtatConnexion, type SaisieConnexion } from "../../access/client-wifi/rejoindre";
import "../../access/client-wifi/client-wifi.css";
import { filtrerPin } from "../../socle/commun/formats";

export interface ProprietesPageRejoindre {
  /** The server's `structure_nom`. */
  structureNom: string;
  /** The `invite` value of the page address. */
  inviteParam: string;
  /** An error to show at once (why the last session ended). */
  messageInitial: string;
  onConnecteWifi: (reponse: ReponseConnexion) => void;
  /** Requests to the page's own origin (tests give a fake server). */
  charger?: Chargeur;
  hacher?: (secret: string, selHex: string) => Promise<string>;
  userAgent?: string;
}

type Onglet = "invitation" | "connexion";

const SAISIE_VIDE: SaisieConnexion = {
  identifiant: "",
  motDePasse: "",
  pin: "",
  nouveauMotDePasse: "",
  confirmationMotDePasse: "",
  nouveauPin: "",
  confirmationPin: "",
};

const chargerParDefaut: Chargeur = (chemin, init) => fetch(chemin, init);

export function PageRejoindre({
  structureNom,
  inviteParam,
  messageInitial,
  onConnecteWifi,
  charger = chargerParDefaut,
  hacher = hacherSecret,
  userAgent = typeof navigator !== "undefined" ? navigator.userAgent : "",
}: ProprietesPageRejoindre) {
  const id = useId();
  const [onglet, setOnglet] = useState<Onglet>("invitation");
  const [code, setCode] = useState(() => filtrerPin(inviteParam));
  const [etat, setEtat] = useState<EtatConnexion>(() => connexionDirecte());
  const [saisie, setSaisie] = useState<SaisieConnexion>(SAISIE_VIDE);
  const [erreur, setErreur] = useState(messageInitial);
  const [information, setInformation] = useState("");
  const [occupe, setOccupe] = useState(false);
  const deviceLabel = libelleAppareil(userAgent);
  const verrouille = etat.code !== "";

  const champ = (cle: keyof SaisieConnexion, valeur: string) => setSaisie((s) => ({ ...s, [cle]: valeur }));

  async function validerInvitation(e: FormEvent) {
    e.preventDefault();
    if (occupe) return;
    setOccupe(true);
    try {
      const r = await validerCode(charger, code, deviceLabel);
      if (!r.ok) {
        setErreur(r.erreur);
        return;
      }
      setErreur("");
      setInformation(r.information);
      setEtat(r.etat);
      setSaisie({ ...SAISIE_VIDE, identifiant: r.etat.identifiant });
      setOnglet("connexion");
    } finally {
      setOccupe(false);
    }
  }

  async function seConnecter(e: FormEvent) {
    e.preventDefault();
    if (occupe) return;
    setOccupe(true);
    try {
      const r = await soumettreConnexion(etat, saisie, { charger, deviceLabel, hacher, nouveauSel: () => genererSel(16) });
      setEtat(r.etat);
      if (r.type === "erreur") {
        setErreur(r.erreur);
        return;
      }
      setErreur("");
      onConnecteWifi(r.reponse);
    } finally {
      setOccupe(false);
    }
  }

  function choisirOnglet(o: Onglet) {
    if (o === "connexion") {
      setEtat((e) => ({ ...connexionDirecte(), identifiant: e.identifiant }));
      setInformation("");
      setErreur("");
    }
    setOnglet(o);
  }

  const titre = onglet === "invitation" ? "Rejoindre l'équipe" : "Connexion collaborateur";
  const premier = etat.premierAcces;

  return (
    <div className="ecran-acces">
      <div className="carte carte-acces wifi-rejoindre">
        <div className="acces-entete">
          <h1>{titre}</h1>
          <p className="sous-titre">
            {APPLICATION.nom} · {structureNom || "Réseau Wi-Fi local de l'équipe"}
          </p>
        </div>
        <div className="wifi-onglets" role="tablist" aria-label="Mode d'accès">
          <button
            type="button"
            role="tab"
            id={`${id}-onglet-invitation`}
            aria-selected={onglet === "invitation"}
            aria-controls={`${id}-panneau`}
            className={onglet === "invitation" ? "actif" : ""}
            onClick={() => choisirOnglet("invitation")}
          >
            Code d'invitation (15 min)
          </button>
          <button
            type="button"
            role="tab"
            id={`${id}-onglet-connexion`}
            aria-selected={onglet === "connexion"}
            aria-controls={`${id}-panneau`}
            className={onglet === "connexion" ? "actif" : ""}
            onClick={() => choisirOnglet("connexion")}
          >
            Connexion directe
          </button>
        </div>

        {information && onglet === "connexion" && (
          <p className="wifi-information" role="status">
            {information}
          </p>
        )}
        {erreur && (
          <p className="erreur-formulaire" role="alert">
            {erreur}
          </p>
        )}

        <div role="tabpanel" id={`${id}-panneau`} aria-labelledby={`${id}-onglet-${onglet}`}>
          {onglet === "invitation" ? (
            <form onSubmit={validerInvitation} noValidate>
              <p className="wifi-consigne">
                Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de
                l'appareil maître.
              </p>
              <div className="champs">
                <div className="champ">
                  <label htmlFor={`${id}-code`}>Code d'invitation à 6 chiffres *</label>
                  <input
                    id={`${id}-code`}
                    inputMode="numeric"
                    autoComplete="one-time-code"
                    placeholder="000000"
                    className="wifi-code"
                    value={code}
                    onChange={(e) => setCode(filtrerPin(e.target.value))}
                  />
                </div>
              </div>
              <div className="acces-actions">
                <button type="submit" className="bouton primaire large" disabled={occupe}>
                  {occupe ? "Vérification en cours..." : "Valider le code d'invitation"}
                </button>
              </div>
            </form>
          ) : (
            <form onSubmit={seConnecter} noValidate>
              <div className="champs">
                {etat.nomAffiche && (
                  <p className="wifi-collaborateur">
                    Collaborateur : <strong>{etat.nomAffiche}</strong>
                  </p>
                )}
                <div className="champ">
                  <label htmlFor={`${id}-identifiant`}>Identifiant collaborateur *</label>
                  <input
                    id={`${id}-identifiant`}
                    autoComplete="username"
                    autoCapitalize="none"
                    readOnly={verrouille}
                    value={saisie.identifiant}
                    onChange={(e) => {
                      champ("identifiant", e.target.value);
                      setEtat((s) => ({ ...s, sel: null }));
                    }}
                  />
                </div>
                {etat.aMotDePasse && (
                  <div className="champ">
                    <label htmlFor={`${id}-mdp`}>
                      {premier ? "Mot de passe initial (remis par le Propriétaire) *" : "Mot de passe personnel *"}
                    </label>
                    <input
                      id={`${id}-mdp`}
                      type="password"
                      autoComplete="current-password"
                      value={saisie.motDePasse}
                      onChange={(e) => champ("motDePasse", e.target.value)}
                    />
                  </div>
                )}
                <div className="champ">
                  <label htmlFor={`${id}-pin`}>
                    {premier ? "Code PIN initial à 6 chiffres *" : "Code PIN personnel à 6 chiffres *"}
                  </label>
                  <input
                    id={`${id}-pin`}
                    type="password"
                    inputMode="numeric"
                    autoComplete="off"
                    value={saisie.pin}
                    onChange={(e) => champ("pin", filtrerPin(e.target.value))}
                  />
                </div>
                {premier && (
                  <fieldset className="wifi-premier-acces">
                    <legend>Premier accès — Personnalisation obligatoire</legend>
                    <div className="champ">
                      <label htmlFor={`${id}-nmdp`}>Nouveau mot de passe personnel (6+ car.) *</label>
                      <input
                        id={`${id}-nmdp`}
                        type="password"
                        autoComplete="new-password"
                        value={saisie.nouveauMotDePasse}
                        onChange={(e) => champ("nouveauMotDePasse", e.target.value)}
                      />
                    </div>
                    <div className="champ">
                      <label htmlFor={`${id}-cmdp`}>Confirmer le nouveau mot de passe *</label>
                      <input
                        id={`${id}-cmdp`}
                        type="password"
                        autoComplete="new-password"
                        value={saisie.confirmationMotDePasse}
                        onChange={(e) => champ("confirmationMotDePasse", e.target.value)}
                      />
                    </div>
                    <div className="champ">
                      <label htmlFor={`${id}-npin`}>Nouveau PIN (6 chiffres) *</label>
                      <input
                        id={`${id}-npin`}
                        type="password"
                        inputMode="numeric"
                        autoComplete="off"
                        value={saisie.nouveauPin}
                        onChange={(e) => champ("nouveauPin", filtrerPin(e.target.value))}
                      />
                    </div>
                    <div className="champ">
                      <label htmlFor={`${id}-cpin`}>Confirmer le nouveau PIN *</label>
                      <input
                        id={`${id}-cpin`}
                        type="password"
                        inputMode="numeric"
                        autoComplete="off"
                        value={saisie.confirmationPin}
                        onChange={(e) => champ("confirmationPin", filtrerPin(e.target.value))}
                      />
                    </div>
                  </fieldset>
                )}
              </div>
              <div className="acces-actions">
                <button type="submit" className="bouton primaire large" disabled={occupe}>
                  {occupe
                    ? "Authentification sécurisée..."
                    : premier
                      ? "Enregistrer mes accès et ouvrir l'application"
                      : "Se connecter à l'équipe"}
                </button>
              </div>
            </form>
          )}
        </div>
      </div>
    </div>
  );
}
