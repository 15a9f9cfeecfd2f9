// State of a module list's alignment tools and the resolved styles of its table cells.
import { useCallback, useEffect, useMemo, useState, type CSSProperties } from "react";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import {
  chargerDisposition,
  compterAjustements,
  dispositionParDefaut,
  enregistrerDisposition,
  ID_ENTETE,
  resoudreStyle,
  styleCssCellule,
  type CellStyle,
  type Portee,
  type TableLayout,
} from "../modele/disposition";
import {
  basculerModeAlignement,
  choixAlignement,
  ciblerCellule,
  cibleVisible,
  ETAT_ALIGNEMENT_INITIAL,
  libelleBoutonAlignement,
  styleCible,
  texteCible,
  type EtatAlignement,
} from "../modele/outils-alignement";
import type { ProprietesBarreAlignement } from "./BarreAlignement";
import "./documents.css";

/** Class to put on the list table: header buttons then follow their cell's alignment. */
export const CLASSE_TABLE_ALIGNEE = "doc-table-alignee";
/** Class of the targeted cell while the alignment mode is on. */
export const CLASSE_CELLULE_CIBLE = "doc-cellule-cible";

export interface AlignementTableau {
  disposition: TableLayout;
  /** The alignment mode is on (the tool bar is shown). */
  mode: boolean;
  /** "Alignement" or "Alignement (n)". */
  libelleBouton: string;
  nombreAjustements: number;
  basculerMode: () => void;
  /** A header cell: targets its column (scope `colonne`) and turns the mode on. */
  ciblerEntete: (cle: string) => void;
  /** A body cell: targets it (scope `cellule`) and turns the mode on. */
  ciblerCellule: (idEnregistrement: string, cle: string) => void;
  /** Inline style of a header cell. */
  styleEntete: (cle: string) => CSSProperties;
  /** Inline style of a body cell. */
  styleCellule: (idEnregistrement: string, cle: string) => CSSProperties;
  /** True for the targeted cell while the mode is on. */
  estCible: (idEnregistrement: string, cle: string) => boolean;
  /** Ready for `<BarreAlignement {...barre} />`. */
  barre: ProprietesBarreAlignement;
}

/**
 * `affiches`: the shown records in shown order; `colonnes`: the keys of the columns the list shows.
 * The layout is read again, and the mode left, whenever the module changes.
 */
export function useAlignementTableau(module: ModuleDefinition, affiches: readonly Valeurs[], colonnes: readonly string[]): AlignementTableau {
  const [disposition, setDisposition] = useState<TableLayout>(() => chargerDisposition(module.id));
  const [etat, setEtat] = useState<EtatAlignement>(ETAT_ALIGNEMENT_INITIAL);

  useEffect(() => {
    setDisposition(chargerDisposition(module.id));
    setEtat(ETAT_ALIGNEMENT_INITIAL);
  }, [module.id]);

  const types = useMemo(() => new Map(module.champs.map((c) => [c.cle, c.type])), [module]);
  const cible = cibleVisible(etat.cible, affiches);
  const nombreAjustements = compterAjustements(disposition);

  const enregistrer = useCallback(
    (suivante: TableLayout) => setDisposition(enregistrerDisposition(module.id, suivante)),
    [module.id],
  );

  const styleEntete = useCallback((cle: string) => styleEcran(resoudreStyle(disposition, ID_ENTETE, cle, types.get(cle))), [disposition, types]);
  const styleCellule = useCallback(
    (id: string, cle: string) => styleEcran(resoudreStyle(disposition, id, cle, types.get(cle))),
    [disposition, types],
  );
  const estCible = useCallback(
    (id: string, cle: string) => etat.mode && cible !== null && cible.idEnregistrement === id && cible.cle === cle,
    [etat.mode, cible],
  );

  const resolu = styleCible(module, disposition, cible);
  const barre: ProprietesBarreAlignement = {
    texteCible: texteCible(module, cible, affiches),
    aCible: cible !== null,
    portee: etat.portee,
    style: resolu ?? { pad: disposition.densiteGlobale },
    onPortee: (portee: Portee) => setEtat((e) => ({ ...e, portee })),
    onChoix: (choix: CellStyle) => enregistrer(choixAlignement(disposition, { ...etat, cible }, choix)),
    onReinitialiser: () => enregistrer(dispositionParDefaut()),
  };

  return {
    disposition,
    mode: etat.mode,
    libelleBouton: libelleBoutonAlignement(nombreAjustements),
    nombreAjustements,
    basculerMode: () => setEtat((e) => basculerModeAlignement({ ...e, cible: cibleVisible(e.cible, affiches) }, affiches, colonnes)),
    ciblerEntete: (cle: string) => setEtat(ciblerCellule(ID_ENTETE, cle)),
    ciblerCellule: (id: string, cle: string) => setEtat(ciblerCellule(id, cle)),
    styleEntete,
    styleCellule,
    estCible,
    barre,
  };
}

/**
 * On screen the normal density is the list table's own padding (its column widths are measured
 * with it); only a density chosen with the tools sets the padding of a cell.
 */
function styleEcran(style: ReturnType<typeof resoudreStyle>): CSSProperties {
  const css: CSSProperties = styleCssCellule(style);
  if (style.pad === "normal") delete css.padding;
  return css;
}
