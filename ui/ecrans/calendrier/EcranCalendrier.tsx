// The "Calendrier vaccinal" screen: the six contacts of the programme with their age, due date and
// state, a button to record the dose of a contact not done yet, the PDF export and the print.
import { useMemo, useState } from "react";
import { Icone } from "../../socle/commun/Icone";
import { dateDuJour } from "../../socle/commun/formats";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import type { Structure } from "../../socle/registres/structure";
import { aEnregistrer, calendrierVaccinal, COULEUR_ETAT, titreCalendrier, valeursDose, type LigneCalendrier } from "./calendrier";
import { ENTETES_CALENDRIER } from "./document-calendrier";
import "./calendrier.css";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

export const MESSAGE_SANS_NAISSANCE = "Renseignez la date de naissance de bébé pour calculer son calendrier.";

export interface ProprietesEcranCalendrier {
  structure: Structure;
  /** The vaccination module's records (training records are left out by the calendar). */
  vaccinations: readonly Valeurs[];
  /** Today as "JJ/MM/AAAA" (default: the clock). */
  aujourdhui?: string;
  /** The role may create records: each contact not done offers "Enregistrer cette dose". */
  peutEnregistrer: boolean;
  /** Opens the vaccination module's new-record form with these values. */
  onEnregistrerDose: (valeurs: Valeurs) => void;
  /** Opens the baby's profile form. */
  onOuvrirProfil: () => void;
  /** The PDF and the print of the calendar; each answers the sentence to show. */
  onExporterPdf: (lignes: readonly LigneCalendrier[]) => Promise<string>;
  onImprimer: (lignes: readonly LigneCalendrier[]) => Promise<string>;
}

export function EcranCalendrier(p: ProprietesEcranCalendrier) {
  const jour = p.aujourdhui ?? dateDuJour();
  const lignes = useMemo(() => calendrierVaccinal(p.structure.bebeNaissance, p.vaccinations, jour), [p.structure.bebeNaissance, p.vaccinations, jour]);
  const [message, setMessage] = useState("");
  const [occupe, setOccupe] = useState(false);

  async function agir(action: (l: readonly LigneCalendrier[]) => Promise<string>) {
    if (!lignes || occupe) return;
    setOccupe(true);
    try {
      setMessage(await action(lignes));
    } finally {
      setOccupe(false);
    }
  }

  return (
    <div className="calendrier-ecran">
      <header className="calendrier-tete">
        <div className="calendrier-titres">
          <h1 className="ecran-titre">{titreCalendrier(p.structure.bebePrenom)}</h1>
          {lignes && <p className="calendrier-sous-titre">Programme élargi de vaccination · naissance le {p.structure.bebeNaissance}</p>}
        </div>
        {lignes && (
          <div className="calendrier-actions">
            <button type="button" className="bouton secondaire" disabled={occupe} onClick={() => void agir(p.onImprimer)}>
              <Icone nom="imprimer" />
              <span>Imprimer</span>
            </button>
            <button type="button" className="bouton primaire" disabled={occupe} onClick={() => void agir(p.onExporterPdf)}>
              <Icone nom="document" />
              <span>Exporter PDF</span>
            </button>
          </div>
        )}
      </header>

      {message && (
        <BandeauMessage genre="info" onFermer={() => setMessage("")}>
          {message}
        </BandeauMessage>
      )}

      {!lignes ? (
        <section className="carte calendrier-sans-naissance">
          <p>{MESSAGE_SANS_NAISSANCE}</p>
          <div>
            <button type="button" className="bouton primaire" onClick={p.onOuvrirProfil}>
              <Icone nom="compte" />
              <span>Profil de bébé</span>
            </button>
          </div>
        </section>
      ) : (
        <section className="carte calendrier-carte" aria-label="Contacts du calendrier vaccinal">
          <div className="tableau-defilant">
            {/* Explicit roles: phones draw each row as a block, which would drop the table's own. */}
            <table className="tableau-journal calendrier-tableau" role="table">
              <thead>
                <tr role="row">
                  {ENTETES_CALENDRIER.map((e) => (
                    <th key={e} scope="col" role="columnheader">
                      {e}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {lignes.map((l) => (
                  <tr key={l.contact} role="row" data-etat={l.etat}>
                    <th scope="row" role="rowheader" className="calendrier-contact">
                      {l.nom}
                    </th>
                    <td role="cell" className="calendrier-age">{l.age}</td>
                    <td role="cell" className="calendrier-date">
                      {l.duLe}
                      {l.dateSoignant && <span className="calendrier-note">rappel du soignant</span>}
                    </td>
                    <td role="cell" className="calendrier-etat">
                      <div className="calendrier-etat-contenu">
                        <span className={`calendrier-badge calendrier-${COULEUR_ETAT[l.etat]}`}>{l.libelleEtat}</span>
                        {p.peutEnregistrer && aEnregistrer(l) && (
                          <button
                            type="button"
                            className="bouton secondaire calendrier-dose"
                            onClick={() => p.onEnregistrerDose(valeursDose(lignes, l.rang, jour))}
                          >
                            <Icone nom="ajouter" />
                            <span>Enregistrer cette dose</span>
                          </button>
                        )}
                      </div>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </section>
      )}
    </div>
  );
}
