// Home screen: the "À venir" card (boosters and confirmed visits due soon) and the baby's line.
import { useMemo } from "react";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { dateDuJour } from "../../socle/commun/formats";
import type { Structure } from "../../socle/registres/structure";
import { MAX_A_VENIR, selectionnerAVenir, type EntreeAVenir } from "./a-venir";
import { ligneProfil } from "./profil";
import { Icone } from "../../socle/commun/Icone";
import "./croissance.css";

export interface ProprietesCarteAVenir {
  /** Records of the vaccination module (module1) and of the visits module (module4), local or remote tables. */
  vaccinations: readonly Valeurs[];
  visites: readonly Valeurs[];
  /** Today as "JJ/MM/AAAA" (default: the clock). */
  aujourdhui?: string;
  /** Opens the record in its module. */
  onOuvrir: (moduleId: string, id: string) => void;
  /** The baby's vaccination calendar entries, which replace the booster entries (null: none, boosters stay). */
  contacts?: readonly EntreeAVenir[] | null;
  /** Opens the vaccination calendar (its entries and the card's "Calendrier PEV" button). */
  onOuvrirCalendrier?: () => void;
}

export function CarteAVenir(p: ProprietesCarteAVenir) {
  const jour = p.aujourdhui ?? dateDuJour();
  const contacts = p.contacts ?? null;
  const entrees = useMemo(() => selectionnerAVenir(p.vaccinations, p.visites, jour, MAX_A_VENIR, contacts), [p.vaccinations, p.visites, jour, contacts]);
  const { onOuvrirCalendrier } = p;
  return (
    <section className="carte croissance-a-venir" aria-labelledby="croissance-titre-a-venir">
      <div className="a-venir-tete">
        <h2 id="croissance-titre-a-venir" className="section-titre">
          À venir
        </h2>
        {onOuvrirCalendrier && (
          <button type="button" className="bouton secondaire" onClick={onOuvrirCalendrier}>
            <Icone nom="calendrier" />
            <span>Calendrier PEV</span>
          </button>
        )}
      </div>
      {entrees.length === 0 ? (
        <p className="croissance-note">Aucun rappel de vaccin ni rendez-vous confirmé dans les prochains jours.</p>
      ) : (
        <ul className="a-venir-liste">
          {entrees.map((e) => (
            <li key={`${e.moduleId}-${e.id}`}>
              <button type="button" className={`a-venir-entree${e.calendrier ? " a-venir-calendrier" : ""}${e.enRetard ? " en-retard" : ""}`} onClick={() => (e.calendrier && onOuvrirCalendrier ? onOuvrirCalendrier() : p.onOuvrir(e.moduleId, e.id))}>
                {e.code && (
                  <>
                    <span className="a-venir-code">{e.code}</span>{" "}
                  </>
                )}
                <span className="a-venir-date">{e.date}</span>{" "}
                <span className="a-venir-libelle">
                  {e.calendrier ? "Vaccin PEV" : e.moduleId === "module1" ? "Rappel" : "Rendez-vous"}
                  {e.libelle ? ` · ${e.libelle}` : ""}
                </span>
                {e.enRetard && (
                  <>
                    {" "}
                    <span className="a-venir-retard">en retard</span>
                  </>
                )}
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

/** The line "{prénom} · {n} mois" of the home screen, once the first name and the date of birth are set. */
export function LigneProfilBebe({ structure, aujourdhui }: { structure: Structure; aujourdhui?: string }) {
  const ligne = ligneProfil(structure, aujourdhui);
  return ligne ? <p className="croissance-ligne-profil">{ligne}</p> : null;
}
