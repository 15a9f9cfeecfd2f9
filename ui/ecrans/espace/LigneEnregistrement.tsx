// One row of the list table: its check box, the module's columns as the list shows them (key facts
// whole, long texts wrapped on their words, statuses as badges) and its icon buttons.
import { memo, type CSSProperties } from "react";
import type { FieldDefinition, ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { couleurBadge, estChampMontant, referenceEnregistrement } from "./espace-logique";
import { genreColonne, texteCellule } from "./largeurs-colonnes";
import { Icone } from "../../socle/commun/Icone";
import { CLASSE_CELLULE_CIBLE } from "../../documents/composants/useAlignementTableau";

/** What the table needs of the list's alignment tools. */
export interface AlignementCellules {
  mode: boolean;
  styleEntete: (cle: string) => CSSProperties;
  styleCellule: (idEnregistrement: string, cle: string) => CSSProperties;
  estCible: (idEnregistrement: string, cle: string) => boolean;
  ciblerEntete: (cle: string) => void;
  ciblerCellule: (idEnregistrement: string, cle: string) => void;
  /** True when the cell has a setting of its own; the others of a column share its style. Absent: every cell is resolved. */
  celluleAjustee?: (idEnregistrement: string, cle: string) => boolean;
  /** True when no cell has a setting of its own (each column's cells then share one style). */
  aucuneCelluleAjustee?: boolean;
}

/** A text whose hyphenated words (« Poto-Poto ») never break at their hyphen: lines wrap between words only. */
function motsEntiers(texte: string) {
  if (!texte.includes("-")) return texte;
  return texte.split(/(\s+)/).map((mot, i) => (mot.includes("-") ? <span key={i} className="mot-entier">{mot}</span> : mot));
}

export function Badge({ statut }: { statut: unknown }) {
  const texte = String(statut ?? "");
  return <span className={`badge-statut badge-${couleurBadge(texte)}`}>{texte}</span>;
}

interface ProprietesLigne {
  module: ModuleDefinition;
  colonnes: readonly string[];
  champs: readonly (FieldDefinition | undefined)[];
  devise: string;
  e: Valeurs;
  coche: boolean;
  peutEcrire: boolean;
  onBasculer: (id: string) => void;
  onOuvrir: (e: Valeurs) => void;
  onModifier: (e: Valeurs) => void;
  alignement?: AlignementCellules;
}

export const LigneEnregistrement = memo(function LigneEnregistrement({
  module,
  colonnes,
  champs,
  devise,
  e,
  coche,
  peutEcrire,
  onBasculer,
  onOuvrir,
  onModifier,
  alignement,
}: ProprietesLigne) {
  const id = String(e.id);
  return (
    <tr className={coche ? "selectionnee" : undefined} data-id={id}>
      <td className="col-case">
        <input type="checkbox" checked={coche} aria-label={`Sélectionner ${referenceEnregistrement(module, e)}`} onChange={() => onBasculer(id)} />
      </td>
      {colonnes.map((cle, i) => {
        const champ = champs[i];
        const valeur = e[cle];
        const texte = texteCellule(champ, valeur, devise);
        const montant = champ !== undefined && (estChampMontant(champ) || champ.type === "entier" || champ.type === "decimal");
        const genre = genreColonne(champ, i === 0);
        const classes = [montant ? "nombre" : "", alignement?.estCible(id, cle) ? CLASSE_CELLULE_CIBLE : ""].filter(Boolean).join(" ");
        return (
          <td
            key={cle}
            className={classes || undefined}
            title={texte}
            data-genre={genre}
            style={alignement?.styleCellule(id, cle)}
            onClick={alignement?.mode ? () => alignement.ciblerCellule(id, cle) : undefined}
          >
            {i === 0 && e.est_exemple === true && <span className="badge-exemple">EXEMPLE</span>}
            {champ?.type === "statut" ? texte ? <Badge statut={valeur} /> : null : genre === "texte" ? <span className="cellule-texte">{motsEntiers(texte)}</span> : texte}
          </td>
        );
      })}
      <td className="col-actions">
        <button type="button" className="bouton-ligne bouton-icone" aria-label="Ouvrir" title="Ouvrir" onClick={() => onOuvrir(e)}>
          <Icone nom="apercu" />
        </button>
        {peutEcrire && (
          <button type="button" className="bouton-ligne bouton-icone" aria-label="Modifier" title="Modifier" onClick={() => onModifier(e)}>
            <Icone nom="crayon" />
          </button>
        )}
      </td>
    </tr>
  );
});
