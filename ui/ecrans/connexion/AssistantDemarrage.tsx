// First-start wizard: two steps, a draft kept after every change (never the PIN).
import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import type { Structure } from "../../socle/registres/structure";
import { texteErreur } from "../../socle/commun/erreurs";
import { filtrerPin } from "../../socle/commun/formats";
import {
  PAYS,
  chargerBrouillon,
  effacerBrouillon,
  enregistrerBrouillon,
  erreurAssistant,
  libellePays,
  structureAssistant,
  type ChampsAssistant,
} from "../../access/connexion/assistant";

export interface ProprietesAssistant {
  onTerminer: (identifiant: string, pin: string, structure: Structure) => Promise<void>;
}

export function AssistantDemarrage({ onTerminer }: ProprietesAssistant) {
  const [champs, setChamps] = useState<ChampsAssistant>(() => chargerBrouillon());
  const [erreur, setErreur] = useState("");
  // A message about the fields is checked again on every change: it goes as soon as they are correct.
  const [erreurDeSaisie, setErreurDeSaisie] = useState(false);
  const [occupe, setOccupe] = useState(false);
  const id = useId();
  const premierChamp = useRef<HTMLInputElement>(null);

  useEffect(() => {
    premierChamp.current?.focus();
  }, [champs.etape]);

  useEffect(() => {
    if (!erreurDeSaisie) return;
    const faute = erreurAssistant(champs);
    setErreur(faute ?? "");
    if (!faute) setErreurDeSaisie(false);
  }, [champs, erreurDeSaisie]);

  function changer(modif: Partial<ChampsAssistant>) {
    setChamps((c) => {
      const suite = { ...c, ...modif };
      enregistrerBrouillon(suite);
      return suite;
    });
  }

  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (occupe) return;
    const faute = erreurAssistant(champs);
    if (faute) {
      setErreur(faute);
      setErreurDeSaisie(true);
      return;
    }
    setErreur("");
    setErreurDeSaisie(false);
    setOccupe(true);
    try {
      await onTerminer(champs.identifiant.trim(), champs.pin, structureAssistant(champs));
      effacerBrouillon();
    } catch (err) {
      setErreur(`Création du compte impossible : ${texteErreur(err)}`);
      setOccupe(false);
    }
  }

  const etape = champs.etape;
  return (
    <div className="ecran-acces">
      <form className="carte carte-acces" onSubmit={soumettre} noValidate>
        <div className="acces-entete">
          <h1>Bienvenue dans KALIXO Nidora Pro</h1>
          <p className="sous-titre">Initialisation de l'appareil maître — étape {etape} sur 2</p>
          <ol className="etapes" aria-hidden="true">
            <li className={etape === 1 ? "actif" : "fait"}>Compte</li>
            <li className={etape === 2 ? "actif" : ""}>Structure</li>
          </ol>
        </div>
        {etape === 1 ? (
          <div className="champs">
            <div className="champ">
              <label htmlFor={`${id}-identifiant`}>Identifiant du Propriétaire *</label>
              <input
                ref={premierChamp}
                id={`${id}-identifiant`}
                autoComplete="username"
                value={champs.identifiant}
                onChange={(e) => changer({ identifiant: e.target.value })}
              />
            </div>
            <div className="champ">
              <label htmlFor={`${id}-pin`}>Code PIN personnel (6 chiffres) *</label>
              <input
                id={`${id}-pin`}
                type="password"
                inputMode="numeric"
                autoComplete="new-password"
                value={champs.pin}
                onChange={(e) => setChamps((c) => ({ ...c, pin: filtrerPin(e.target.value) }))}
              />
            </div>
            <div className="champ">
              <label htmlFor={`${id}-pays`}>Pays et devise (CFA / RDC hors ligne) *</label>
              <select id={`${id}-pays`} value={champs.paysCode} onChange={(e) => changer({ paysCode: e.target.value })}>
                {PAYS.map((p) => (
                  <option key={p.code} value={p.code}>
                    {libellePays(p.code)}
                  </option>
                ))}
              </select>
            </div>
          </div>
        ) : (
          <div className="champs">
            <div className="champ">
              <label htmlFor={`${id}-structure`}>Nom de votre structure</label>
              <input
                ref={premierChamp}
                id={`${id}-structure`}
                placeholder="Mon Entreprise"
                value={champs.nomOrganisme}
                onChange={(e) => changer({ nomOrganisme: e.target.value })}
              />
            </div>
            <div className="champ">
              <label htmlFor={`${id}-ville`}>Ville de signature</label>
              <input id={`${id}-ville`} value={champs.villeSignature} onChange={(e) => changer({ villeSignature: e.target.value })} />
            </div>
            <div className="champ">
              <label htmlFor={`${id}-signataire`}>Nom complet du signataire</label>
              <input id={`${id}-signataire`} value={champs.signataireNom} onChange={(e) => changer({ signataireNom: e.target.value })} />
            </div>
            <div className="champ">
              <label htmlFor={`${id}-fonction`}>Fonction du signataire</label>
              <input
                id={`${id}-fonction`}
                value={champs.signataireFonction}
                onChange={(e) => changer({ signataireFonction: e.target.value })}
              />
            </div>
          </div>
        )}
        {erreur && (
          <p className="erreur-formulaire" role="alert">
            {erreur}
          </p>
        )}
        <div className="acces-actions">
          {etape === 1 ? (
            <button type="button" className="bouton secondaire" onClick={() => changer({ etape: 2 })}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" className="bouton secondaire" onClick={() => changer({ etape: 1 })}>
              Précédent
            </button>
          )}
          <button type="submit" className="bouton primaire" disabled={occupe}>
            Créer le compte et démarrer
          </button>
        </div>
      </form>
    </div>
  );
}
