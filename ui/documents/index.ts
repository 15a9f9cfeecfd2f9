// What the rest of the interface uses of the document feature.
export { ApercuA4, type ProprietesApercuA4 } from "./apercu/ApercuA4";
export { BarreAlignement, NOM_BARRE_ALIGNEMENT, type ProprietesBarreAlignement } from "./composants/BarreAlignement";
export { SelecteurOrientation, NOM_SELECTEUR_ORIENTATION, type ProprietesSelecteurOrientation } from "./composants/SelecteurOrientation";
export { CLASSE_CELLULE_CIBLE, CLASSE_TABLE_ALIGNEE, useAlignementTableau, type AlignementTableau } from "./composants/useAlignementTableau";
export {
  COLONNES_TABLE_LISTE,
  modeleDepuisSource,
  useDocumentsModule,
  type DocumentsModule,
  type OptionsDocumentsModule,
  type SourceDocument,
} from "./espace/useDocumentsModule";
export { imprimerDocument, imprimerHtml, numerotationPagesPossible } from "./impression/imprimer";
export { echapperHtml, htmlImpression } from "./impression/html";
export {
  construireFiche,
  construireFicheVierge,
  construireListe,
  estChampMontant,
  nomFichierDocument,
  nomFichierVierge,
  titreEtat,
  titreSelection,
  type DocumentModel,
} from "./modele/document";
export { alignementParDefaut, chargerDisposition, enregistrerDisposition, resoudreStyle, type CellStyle, type TableLayout } from "./modele/disposition";
export { messageExportPdf, messageFicheVierge, messageImpression } from "./modele/messages";
export {
  choisirOrientation,
  GEOMETRIES,
  LIBELLE_LONG,
  lireMemoireOrientation,
  reinitialiserMemoireOrientation,
  type Orientation,
  type OrientationMemory,
  type TypeDocument,
} from "./modele/orientation";
export {
  bandeauPdf,
  basePdf,
  blocSignaturePdf,
  COULEURS_PDF,
  descriptionPdf,
  doubleFiletPdf,
  entetePdf,
  imagePdf,
  piedDePagePdf,
  titrePdf,
} from "./pdf/description";
export { exporterDescriptionPdf, exporterPdf, rendreBase64, type ResultatPdf } from "./pdf/exporter";
