// The dialogue that settles synchronisation conflicts one at a time, package or Wi-Fi alike:
// the two versions field by field, then one of them kept whole. Always mounted by the shell; it
// shows itself while the pending list is not empty.
import { useState } from "react";
import { Modale } from "../../socle/commun/Modale";
import { moduleParTable } from "../../socle/registres/catalogue";
import { lignesComparaison, versionOuUn, type ChoixConflit, type Conflit } from "./fusion";
import "./synchro.css";

export interface ProprietesModaleConflits {
  conflits: readonly Conflit[];
  /** Applies the choice for the first conflict; the shell then drops it from the list. */
  onResoudre: (conflit: Conflit, choix: ChoixConflit) => Promise<void>;
  /** Closes the dialogue by dropping every pending conflict; nothing is written. */
  onFermer: () => void;
}

export const FOND_DIFFERENCE = "rgba(217, 119, 6, 0.12)";

export function ModaleConflitsSync({ conflits, onResoudre, onFermer }: ProprietesModaleConflits) {
  const [occupe, setOccupe] = useState(false);
  // An error belongs to the conflict it was met on; it goes away with it.
  const [erreur, setErreur] = useState<{ conflit: Conflit; texte: string } | null>(null);
  const conflit = conflits[0];
  if (!conflit) return null;

  const nombre = conflits.length;
  const module = moduleParTable(conflit.table);
  const lignes = lignesComparaison(conflit.table, conflit.local, conflit.distant);

  async function choisir(choix: ChoixConflit) {
    if (occupe) return;
    setOccupe(true);
    setErreur(null);
    try {
      await onResoudre(conflit, choix);
    } catch (e) {
      setErreur({ conflit, texte: `Impossible d'appliquer ce choix : ${e instanceof Error ? e.message : String(e)}` });
    } finally {
      setOccupe(false);
    }
  }

  return (
    <Modale
      nom="Résolution de conflit de synchronisation"
      titre={`Conflit de synchronisation (${nombre} restant${nombre > 1 ? "s" : ""})`}
      classe="synchro-modale"
      actions={
        <>
          <button type="button" className="bouton secondaire" disabled={occupe} onClick={() => void choisir("distant")}>
            Prendre la version distante
          </button>
          <button type="button" className="bouton primaire" disabled={occupe} onClick={() => void choisir("local")}>
            Garder ma version locale
          </button>
        </>
      }
    >
      <div className="synchro-contexte">
        {/* Each piece after the first carries its " · ": where a piece starts a line, the dot is clipped away. */}
        <div className="synchro-reperes">
          <span>Module : {module?.nom ?? conflit.table}</span>
          <span className="synchro-repere">
            <span className="synchro-separateur"> · </span>Fiche {conflit.id.slice(0, 12)}
          </span>
          <span className="synchro-repere">
            <span className="synchro-separateur"> · </span>
            <span className={`synchro-badge ${conflit.source === "wifi" ? "wifi" : "paquet"}`}>
              {conflit.source === "wifi" ? "Conflit Wi-Fi (HTTP 409)" : "Conflit paquet local (.json)"}
            </span>
          </span>
        </div>
        <button type="button" className="bouton secondaire synchro-reporter" onClick={onFermer} disabled={occupe}>
          Reporter
        </button>
      </div>
      <p className="synchro-explication">
        Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la
        version à conserver : aucune donnée n'est écrasée silencieusement.
      </p>
      <div className="synchro-table-cadre">
        <table className="synchro-table">
          <thead>
            <tr>
              <th scope="col">Champ</th>
              <th scope="col">Ma version locale (v{versionOuUn(conflit.local)})</th>
              <th scope="col">Version distante / Maître (v{versionOuUn(conflit.distant)})</th>
            </tr>
          </thead>
          <tbody>
            {lignes.map((l) => (
              <tr
                key={l.cle}
                data-differe={l.differe ? "oui" : undefined}
                style={l.differe ? { background: FOND_DIFFERENCE, fontWeight: 700 } : undefined}
              >
                <td className="synchro-champ">{l.libelle}</td>
                <td>{l.local}</td>
                <td>{l.distant}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {erreur?.conflit === conflit && (
        <p className="erreur-formulaire" role="alert">
          {erreur.texte}
        </p>
      )}
    </Modale>
  );
}
