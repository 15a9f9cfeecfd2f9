// The tool bar of the list's alignment mode: the target, its scope, its alignments and padding.
import type { AlignementH, AlignementV, CellStyle, Densite, Portee } from "../modele/disposition";
import "./documents.css";

export const NOM_BARRE_ALIGNEMENT = "Alignement et espacement des cellules du tableau";

export interface ProprietesBarreAlignement {
  /** "Cliquez sur une cellule du tableau", "En-tête · …" or "Ligne n · …". */
  texteCible: string;
  aCible: boolean;
  portee: Portee;
  /** Resolved style of the target; without a target only the padding (the module density) counts. */
  style: CellStyle;
  onPortee: (portee: Portee) => void;
  onChoix: (choix: CellStyle) => void;
  onReinitialiser: () => void;
}

const HORIZONTAL: readonly [AlignementH, string][] = [
  ["left", "Gauche"],
  ["center", "Centré"],
  ["right", "Droite"],
];
const VERTICAL: readonly [AlignementV, string][] = [
  ["top", "Haut"],
  ["middle", "Milieu"],
  ["bottom", "Bas"],
];
const MARGES: readonly [Densite, string][] = [
  ["compact", "Compact"],
  ["normal", "Normal"],
  ["confort", "Confort"],
];
const PORTEES: readonly [Portee, string][] = [
  ["cellule", "Cellule"],
  ["colonne", "Colonne"],
];

function Groupe<T extends string>(p: { nom: string; choix: readonly [T, string][]; actif: T | undefined; desactive?: boolean; onChoix: (v: T) => void }) {
  return (
    <div role="group" aria-label={p.nom} className="doc-alignement-groupe">
      <span className="doc-alignement-groupe-nom" aria-hidden="true">
        {p.nom}
      </span>
      {p.choix.map(([valeur, libelle]) => (
        <button
          key={valeur}
          type="button"
          className={`doc-alignement-bouton${p.actif === valeur ? " actif" : ""}`}
          aria-pressed={p.actif === valeur}
          disabled={p.desactive}
          onClick={() => p.onChoix(valeur)}
        >
          {libelle}
        </button>
      ))}
    </div>
  );
}

export function BarreAlignement(p: ProprietesBarreAlignement) {
  return (
    <div role="toolbar" aria-label={NOM_BARRE_ALIGNEMENT} className="doc-alignement non-imprimable">
      <span className="doc-alignement-cible" aria-live="polite">
        {p.texteCible}
      </span>
      <Groupe nom="Portée" choix={PORTEES} actif={p.aCible ? p.portee : undefined} onChoix={p.onPortee} />
      <Groupe nom="Horizontal" choix={HORIZONTAL} actif={p.aCible ? p.style.h : undefined} desactive={!p.aCible} onChoix={(h) => p.onChoix({ h })} />
      <Groupe nom="Vertical" choix={VERTICAL} actif={p.aCible ? p.style.v : undefined} desactive={!p.aCible} onChoix={(v) => p.onChoix({ v })} />
      <Groupe nom="Marges" choix={MARGES} actif={p.style.pad} onChoix={(pad) => p.onChoix({ pad })} />
      <button type="button" className="doc-alignement-bouton doc-alignement-reinitialiser" onClick={p.onReinitialiser}>
        Réinitialiser
      </button>
    </div>
  );
}
