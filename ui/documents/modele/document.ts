// The description of every printable document of a module: a titled A4 table with the
// organisation header, a reference, a date, per-cell styles and a signature block. The A4 viewer,
// the PDF writer and the print rendering all draw from it.
import type { FieldDefinition, ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { dateDuJour, formaterMontant } from "../../socle/commun/formats";
import { afficherNombre } from "../../socle/commun/nombres";
import type { Structure } from "../../socle/registres/structure";
import { ID_ENTETE, resoudreStyle, type AlignementH, type CellStyleComplet, type Densite, type TableLayout } from "./disposition";
import { GEOMETRIES, type Orientation, type TypeDocument } from "./orientation";

export interface DocumentModel {
  titre: string;
  reference?: string;
  /** "JJ/MM/AAAA". */
  dateDocument: string;
  structure: Structure;
  entetes: string[];
  /** One text per header in every row. */
  lignes: string[][];
  alignements?: AlignementH[];
  alignementsEntetes?: CellStyleComplet[];
  alignementsCellules?: CellStyleComplet[][];
  densiteTableau?: Densite;
  /** Used only when there is one width per header ("34%"). */
  largeursColonnes?: string[];
  signable: boolean;
  orientation: Orientation;
  typeDocument: TypeDocument;
  /** Label and value pairs of one record: the label columns are set apart on screen. */
  paires?: boolean;
  /** The child the document is about, under the organisation header ("Enfant : …"). */
  enfant?: string;
}

import { estChampMontant } from "../../socle/registres/catalogue-regles";

export { estChampMontant };

function estVide(v: unknown): boolean {
  return v === undefined || v === null || (typeof v === "string" && v.trim() === "");
}

/** The record's value of the first list column, else the first 8 characters of its id. */
export function referenceEnregistrement(module: ModuleDefinition, record: Valeurs): string {
  const premiere = record[module.colonnes[0]];
  return estVide(premiere) ? String(record.id ?? "").slice(0, 8) : String(premiere).trim();
}

/**
 * "Enfant : {prénom} · né(e) le {JJ/MM/AAAA}" from the baby's profile; either part alone when the
 * other is unknown; nothing without a profile.
 */
export function ligneEnfant(structure: Structure): string | undefined {
  const prenom = (structure.bebePrenom ?? "").trim();
  const naissance = (structure.bebeNaissance ?? "").trim();
  const parties = [prenom, naissance ? `né(e) le ${naissance}` : ""].filter(Boolean);
  return parties.length > 0 ? `Enfant : ${parties.join(" · ")}` : undefined;
}

/** Record sheet value: amounts in the amount format, decimals in French notation, other values trimmed, "—" when empty. */
function valeurFiche(champ: FieldDefinition, v: unknown, devise: string): string {
  if (estChampMontant(champ)) return formaterMontant(v, devise);
  if (estVide(v)) return "—";
  return champ.type === "decimal" ? afficherNombre(v, "decimal", false) : String(v).trim();
}

/** List value: amounts in the amount format, decimals in French notation, other values as text, nothing when absent. */
function valeurListe(champ: FieldDefinition | undefined, v: unknown, devise: string): string {
  if (champ && estChampMontant(champ)) return formaterMontant(v, devise);
  if (v === undefined || v === null) return "";
  return champ?.type === "decimal" ? afficherNombre(v, "decimal", false) : String(v);
}

/** The record sheet of one record: label and value rows, side by side halves in landscape. */
export function construireFiche(module: ModuleDefinition, record: Valeurs, structure: Structure, orientation: Orientation): DocumentModel {
  const paires = module.champs.map((champ) => [champ.libelle, valeurFiche(champ, record[champ.cle], structure.devise)]);
  let entetes: string[];
  let lignes: string[][];
  let largeursColonnes: string[];
  if (orientation === "landscape") {
    const moitie = Math.ceil(paires.length / 2);
    lignes = paires.slice(0, moitie).map((gauche, i) => [...gauche, ...(paires[moitie + i] ?? ["", ""])]);
    entetes = ["Rubrique", "Information", "Rubrique", "Information"];
    largeursColonnes = ["19%", "31%", "19%", "31%"];
  } else {
    lignes = paires;
    entetes = ["Rubrique", "Information enregistrée"];
    largeursColonnes = ["34%", "66%"];
  }
  return {
    titre: module.objetCentral,
    reference: referenceEnregistrement(module, record),
    dateDocument: dateDuJour(),
    structure,
    entetes,
    lignes,
    alignements: entetes.map(() => "left"),
    densiteTableau: "normal",
    largeursColonnes,
    signable: true,
    orientation,
    typeDocument: "fiche",
    paires: true,
    enfant: ligneEnfant(structure),
  };
}

/** List columns, then (landscape) further fields other than notes, up to the page's column limit. */
export function colonnesListe(module: ModuleDefinition, orientation: Orientation): string[] {
  const max = GEOMETRIES[orientation].maxColonnes;
  const colonnes = [...module.colonnes];
  if (orientation === "landscape") {
    for (const champ of module.champs) {
      if (colonnes.length >= max) break;
      if (champ.type !== "textarea" && !colonnes.includes(champ.cle)) colonnes.push(champ.cle);
    }
  }
  return colonnes.slice(0, max);
}

/** A statement of several records (a list or a selection), in the order given. */
export function construireListe(
  module: ModuleDefinition,
  records: readonly Valeurs[],
  structure: Structure,
  orientation: Orientation,
  disposition: TableLayout,
  titre: string,
  typeDocument: TypeDocument = "liste",
): DocumentModel {
  const cles = colonnesListe(module, orientation);
  const champs = cles.map((cle) => module.champs.find((c) => c.cle === cle));
  const alignementsEntetes = cles.map((cle, i) => resoudreStyle(disposition, ID_ENTETE, cle, champs[i]?.type));
  return {
    titre,
    reference: records.length === 1 ? referenceEnregistrement(module, records[0]) : undefined,
    dateDocument: dateDuJour(),
    structure,
    entetes: cles.map((cle, i) => champs[i]?.libelle ?? cle),
    lignes: records.map((r) => cles.map((cle, i) => valeurListe(champs[i], r[cle], structure.devise))),
    alignements: alignementsEntetes.map((s) => s.h),
    alignementsEntetes,
    alignementsCellules: records.map((r) => cles.map((cle, i) => resoudreStyle(disposition, String(r.id ?? ""), cle, champs[i]?.type))),
    densiteTableau: disposition.densiteGlobale,
    signable: true,
    orientation,
    typeDocument,
    enfant: ligneEnfant(structure),
  };
}

export function titreEtat(module: ModuleDefinition): string {
  return `État — ${module.nom}`;
}

export function titreSelection(module: ModuleDefinition): string {
  return `${module.nom} — Sélection`;
}

/** Fields of a blank form: no computed field, at most the page's limit. */
export function champsFicheVierge(module: ModuleDefinition, orientation: Orientation): FieldDefinition[] {
  return module.champs.filter((c) => c.type !== "calcule").slice(0, GEOMETRIES[orientation].maxChampsVierge);
}

/** The paper form filled in by hand and typed in later. */
export function construireFicheVierge(module: ModuleDefinition, structure: Structure, orientation: Orientation): DocumentModel {
  const champs = champsFicheVierge(module, orientation);
  const nbLignes = orientation === "portrait" ? 12 : 10;
  const lignes = Array.from({ length: nbLignes }, (_, i) => [String(i + 1), ...champs.map(() => ""), "[ ]", ""]);
  return {
    titre: `Fiche de saisie vierge — ${module.nom}`,
    dateDocument: dateDuJour(),
    structure,
    entetes: ["Repère", ...champs.map((c) => c.libelle), "Reporté", "Réf. app"],
    lignes,
    // Rows are written in by hand: the roomiest padding gives each one a pen's height.
    densiteTableau: "confort",
    signable: false,
    orientation,
    typeDocument: "vierge",
    enfant: ligneEnfant(structure),
  };
}

/** A blank form follows the list orientation chosen in this module view, else its own remembered one. */
export function orientationFicheVierge(listeChoisieIci: Orientation | null, memoireVierge: Orientation): Orientation {
  return listeChoisieIci ?? memoireVierge;
}

/** "module1-portrait-1796126419006.pdf" */
export function nomFichierDocument(moduleId: string, orientation: Orientation, ms: number): string {
  return `${moduleId}-${orientation}-${Math.trunc(ms)}.pdf`;
}

/** "fiche-vierge-module1-landscape.pdf" */
export function nomFichierVierge(moduleId: string, orientation: Orientation): string {
  return `fiche-vierge-${moduleId}-${orientation}.pdf`;
}
