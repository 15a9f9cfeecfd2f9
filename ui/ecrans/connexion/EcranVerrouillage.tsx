// Lock screen: account control, six-digit PIN with its dots and status, checks in order.
import { useId, useRef, useState, type FormEvent } from "react";
import { hacherSecret } from "../../socle/commun/secret";
import { choixComptes, etatPin, verifierConnexion } from "../../access/connexion/connexion";
import { filtrerPin } from "../../socle/commun/formats";
import type { Account } from "../../socle/donnees/db";

export interface ProprietesVerrouillage {
  comptes: readonly Account[];
  raisonVerrouillage: string;
  onConnecte: (compte: Account) => void;
  /** `id` of the account the control starts on (the current account behind the lock). */
  compteCourantId?: string | null;
}

export function EcranVerrouillage({ comptes, raisonVerrouillage, onConnecte, compteCourantId }: ProprietesVerrouillage) {
  const { actifs, initial } = choixComptes(comptes, compteCourantId);
  const [identifiant, setIdentifiant] = useState(initial);
  const [pin, setPin] = useState("");
  const [erreur, setErreur] = useState("");
  const [occupe, setOccupe] = useState(false);
  const champPin = useRef<HTMLInputElement>(null);
  const id = useId();

  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (occupe) return;
    setOccupe(true);
    try {
      const r = await verifierConnexion(identifiant, pin, comptes, (p, sel) => hacherSecret(p, sel));
      if (r.ok) {
        setErreur("");
        onConnecte(r.compte);
        return;
      }
      setErreur(r.erreur);
      if (r.viderPin) {
        setPin("");
        champPin.current?.focus();
      }
    } finally {
      setOccupe(false);
    }
  }

  return (
    <div className="ecran-acces">
      <form className="carte carte-acces carte-verrou" onSubmit={soumettre} noValidate>
        <div className="acces-entete">
          <span className="verrou-pastille" aria-hidden="true">
            <span className="icone" style={{ ["--icone" as string]: 'url("/icones/cadenas.svg")' }} />
          </span>
          <h1>Déverrouillage de l'application</h1>
          <p className="sous-titre">{raisonVerrouillage || "Session verrouillée — Déverrouillage local par PIN"}</p>
        </div>
        <div className="champs">
          <div className="champ">
            <label htmlFor={`${id}-compte`}>Compte *</label>
            {actifs.length > 1 ? (
              <select
                id={`${id}-compte`}
                value={identifiant}
                onChange={(e) => {
                  setIdentifiant(e.target.value);
                  setErreur("");
                }}
              >
                {actifs.map((c) => (
                  <option key={c.id} value={c.identifiant}>
                    {c.nom_complet} ({c.identifiant})
                  </option>
                ))}
              </select>
            ) : (
              <input
                id={`${id}-compte`}
                autoComplete="username"
                value={identifiant}
                onChange={(e) => {
                  setIdentifiant(e.target.value);
                  setErreur("");
                }}
              />
            )}
          </div>
          <div className="champ">
            <label htmlFor={`${id}-pin`}>Code PIN (6 chiffres) *</label>
            <input
              ref={champPin}
              id={`${id}-pin`}
              type="password"
              inputMode="numeric"
              autoComplete="current-password"
              placeholder="••••••"
              autoFocus
              value={pin}
              onChange={(e) => {
                setPin(filtrerPin(e.target.value));
                setErreur("");
              }}
            />
            <div className="pin-points" aria-hidden="true">
              {Array.from({ length: 6 }, (_, i) => (
                <span key={i} className={i < pin.length ? "point plein" : "point"} />
              ))}
            </div>
            <p className="pin-etat" aria-live="polite">
              {etatPin(pin, occupe)}
            </p>
          </div>
        </div>
        {erreur && (
          <p className="erreur-formulaire" role="alert">
            {erreur}
          </p>
        )}
        <div className="acces-actions">
          <button type="submit" className="bouton primaire large" disabled={occupe}>
            {occupe ? "Vérification..." : "Déverrouiller l'application"}
          </button>
        </div>
      </form>
    </div>
  );
}
