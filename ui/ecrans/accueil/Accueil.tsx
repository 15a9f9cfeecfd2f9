// Home screen: organisation heading, session line, examples, indicator cards and quick access.
import { useState, type ReactNode } from "react";
import { texteErreur } from "../../socle/commun/erreurs";
import { CATALOGUE, nomCourtModule } from "../../socle/registres/catalogue";
import { libelleRole, type Role } from "../../socle/registres/roles";
import { paysParCode, type Structure } from "../../socle/registres/structure";
import { Icone } from "../../socle/commun/Icone";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

export interface ProprietesAccueil {
  structure: Structure;
  nomComplet: string;
  role: Role;
  telephone: boolean;
  /** Records per module id. */
  enregistrementsParModule: { readonly [moduleId: string]: number };
  estSecondaire: boolean;
  enLigne: boolean;
  peutEcrire: boolean;
  identifiantAppareil: string;
  onChargerExemples: () => Promise<void>;
  onOuvrirModule: (moduleId: string) => void;
  onOuvrirAide: () => void;
  /** Drawn under the heading (the baby's line). */
  sousTitre?: ReactNode;
  /** Drawn between the indicators and the quick access (what is due next). */
  aVenir?: ReactNode;
}

export function Accueil(p: ProprietesAccueil) {
  const [occupe, setOccupe] = useState(false);
  const [message, setMessage] = useState("");
  const pays = paysParCode(p.structure.paysCode);
  const role = libelleRole(p.role);
  const total = CATALOGUE.reduce((s, m) => s + (p.enregistrementsParModule[m.id] ?? 0), 0);
  const exemples = total === 0 && !p.estSecondaire && p.peutEcrire;

  async function charger() {
    setOccupe(true);
    setMessage("");
    try {
      await p.onChargerExemples();
    } catch (e) {
      setMessage(`Chargement des exemples impossible : ${texteErreur(e)}`);
    } finally {
      setOccupe(false);
    }
  }

  return (
    <div className="accueil">
      {message && (
        <BandeauMessage genre="erreur" onFermer={() => setMessage("")}>
          {message}
        </BandeauMessage>
      )}
      <section className="accueil-tete carte">
        <h1 className="accueil-titre">Tableau de bord — {p.structure.nomOrganisme}</h1>
        {p.sousTitre}
        {p.telephone ? (
          <div className="puces">
            <span className="puce">
              {pays.nom} · {p.structure.devise}
            </span>
            <span className="puce">
              {p.nomComplet} ({role})
            </span>
          </div>
        ) : (
          <p className="accueil-ligne">
            {pays.nom} · {p.structure.devise} · Session : <strong>{p.nomComplet}</strong> ({role})
          </p>
        )}
        <div className="accueil-actions">
          {exemples && (
            <button type="button" className="bouton primaire" disabled={occupe} onClick={charger}>
              <Icone nom="ajouter" />
              <span>Charger des exemples (5 modules)</span>
            </button>
          )}
          <button type="button" className="bouton secondaire" onClick={p.onOuvrirAide}>
            <Icone nom="aide" />
            <span>Guide interactif</span>
          </button>
        </div>
      </section>

      <section className="indicateurs" aria-label="Indicateurs">
        <div className="indicateur">
          <span className="indicateur-libelle">Total enregistrements</span>
          <strong className="indicateur-valeur">{total}</strong>
        </div>
        <div className="indicateur">
          <span className="indicateur-libelle">Modules intégrés</span>
          <strong className="indicateur-valeur">{CATALOGUE.length}</strong>
        </div>
        {p.estSecondaire ? (
          <div className="indicateur">
            <span className="indicateur-libelle">Mode collaborateur</span>
            <strong className="indicateur-valeur texte">{p.enLigne ? "Wi-Fi synchronisé" : "Hors ligne"}</strong>
          </div>
        ) : (
          <div className="indicateur">
            <span className="indicateur-libelle">ID court appareil</span>
            <strong className="indicateur-valeur texte mono">{p.identifiantAppareil}</strong>
          </div>
        )}
      </section>

      {p.aVenir}

      <section className="carte acces-rapide">
        <h2 className="section-titre">Accès rapide aux cinq modules</h2>
        <div className="acces-grille">
          {CATALOGUE.map((m) => (
            <button key={m.id} type="button" className="acces-module" onClick={() => p.onOuvrirModule(m.id)}>
              <span className="acces-icone">
                <Icone nom={m.icone} />
              </span>
              <span className="acces-nom">{p.telephone ? nomCourtModule(m) : m.nom}</span>
              <span className="badge-compte">
                {p.enregistrementsParModule[m.id] ?? 0}
              </span>
            </button>
          ))}
        </div>
      </section>
    </div>
  );
}
