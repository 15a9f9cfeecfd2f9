// The example records of the settings screen: generate them, or erase them (real records stay).
import { chargerExemples, effacerExemples } from "../../socle/donnees/db";
import { texteErreur } from "../../socle/commun/erreurs";

export interface ProprietesExemples {
  utilisateur: string;
  occupe: boolean;
  onOccupe: (occupe: boolean) => void;
  onMessage: (texte: string, genre: "info" | "erreur") => void;
  /** Records changed: refresh the home counts. */
  onDonneesModifiees: () => void;
}

export function ExemplesDonnees(p: ProprietesExemples) {
  async function exemples(generer: boolean) {
    p.onOccupe(true);
    try {
      const n = generer ? await chargerExemples(p.utilisateur) : await effacerExemples(p.utilisateur);
      p.onMessage(generer ? `${n} exemples créés.` : `${n} exemples supprimés (vos fiches réelles sont préservées).`, "info");
    } catch (e) {
      p.onMessage(`Opération sur les exemples impossible : ${texteErreur(e)}`, "erreur");
    } finally {
      p.onOccupe(false);
      p.onDonneesModifiees();
    }
  }

  return (
    <div className="parametres-groupe">
      <button type="button" className="bouton secondaire" disabled={p.occupe} onClick={() => void exemples(true)}>
        Générer des exemples
      </button>
      <button type="button" className="bouton destructif" disabled={p.occupe} onClick={() => void exemples(false)}>
        Effacer les exemples
      </button>
    </div>
  );
}
