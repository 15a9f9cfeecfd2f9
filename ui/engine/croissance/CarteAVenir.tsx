// Home screen: the "À venir" card (boosters and confirmed visits due soon) and the baby's line.
import { useMemo } from "react";
import type { Valeurs } from "../registres/catalogue";
import { dateDuJour } from "../commun/formats";
import type { Structure } from "../registres/structure";
import { selectionnerAVenir } from "./a-venir";
import { ligneProfil } from "./profil";
import "./croissance.css";

export interface ProprietesCarteAVenir {
  /** Records of the vaccination module (module1) and of the visits module (module4), local or remote tables. */
  vaccinations: readonly Valeurs[];
  visites: readonly Valeurs[];
  /** Today as "JJ/MM/AAAA" (default: the clock). */
  aujourdhui?: string;
  /** Opens the record in its module. */
  onOuvrir: (moduleId: string, id: string) => void;
}

export function CarteAVenir(p: ProprietesCarteAVenir) {
  const jour = p.aujourdhui ?? dateDuJour();
  const entrees = useMemo(() => selectionnerAVenir(p.vaccinations, p.visites, jour), [p.vaccinations, p.visites, jour]);
  return (
    <section className="carte croissance-a-venir" aria-labelledby="croissance-titre-a-venir">
      <h2 id="croissance-titre-a-venir" className="section-titre">
        À venir
      </h2>
      {entrees.length === 0 ? (
        <p className="croissance-note">Aucun rappel de vaccin ni rendez-vous confirmé dans les prochains jours.</p>
      ) : (
        <ul className="a-venir-liste">
          {entrees.map((e) => (
            <li key={`${e.moduleId}-${e.id}`}>
              <button type="button" className={`a-venir-entree${e.enRetard ? " en-retard" : ""}`} onClick={() => p.onOuvrir(e.moduleId, e.id)}>
                <span className="a-venir-code">{e.code}</span>{" "}
                <span className="a-venir-date">{e.date}</span>{" "}
                <span className="a-venir-libelle">
                  {e.moduleId === "module1" ? "Rappel" : "Rendez-vous"}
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
