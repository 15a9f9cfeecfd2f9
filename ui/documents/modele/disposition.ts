// Cell alignment and padding of list tables, per module, and the default horizontal alignment of a
// column. The layouts of all modules share one local-storage object; whatever is read from it, or
// about to be written to it, is sanitised first.
import type { TypeChamp } from "../../socle/registres/catalogue-types";
import { ecrireCle, lireCle } from "../../socle/commun/stockage";
import { estObjet } from "../../socle/commun/objets";

export type AlignementH = "left" | "center" | "right";
export type AlignementV = "top" | "middle" | "bottom";
export type Densite = "compact" | "normal" | "confort";

export const ALIGNEMENTS_H: readonly AlignementH[] = ["left", "center", "right"];
export const ALIGNEMENTS_V: readonly AlignementV[] = ["top", "middle", "bottom"];
export const DENSITES: readonly Densite[] = ["compact", "normal", "confort"];

export interface CellStyle {
  h?: AlignementH;
  v?: AlignementV;
  pad?: Densite;
}

/** A style with its three fields set. */
export type CellStyleComplet = Required<CellStyle>;

export interface TableLayout {
  densiteGlobale: Densite;
  /** By field key: the header and every body cell of that column. */
  colonnes: Record<string, CellStyle>;
  /** By cell key (see `cleCellule`). */
  cellules: Record<string, CellStyle>;
}

/** Pseudo record id of the header cells. */
export const ID_ENTETE = "__header__";

/** Key of one cell: the record's id and the field key, so that a setting follows its record. */
export function cleCellule(idEnregistrement: string, cleChamp: string): string {
  return `${idEnregistrement}::${cleChamp}`;
}

/** Screen padding (vertical, horizontal, px) and PDF padding (horizontal / vertical, pt). */
export const PADDINGS: Readonly<Record<Densite, { ecranV: number; ecranH: number; pdfH: number; pdfV: number }>> = {
  compact: { ecranV: 6, ecranH: 9, pdfH: 3.5, pdfV: 3 },
  normal: { ecranV: 10, ecranH: 12, pdfH: 5, pdfV: 4.8 },
  confort: { ecranV: 14, ecranH: 16, pdfH: 7.5, pdfV: 7.2 },
};

// ---------------------------------------------------------------- default alignment

const MOTS_CALCULE_NUMERIQUE = [
  "total", "reste", "valeur", "montant", "cout", "recette", "solde", "net", "brut", "prix", "part", "ecart",
  "arriere", "avance", "moyenne", "note", "taux", "qte", "quantite", "nb", "nombre",
];
const MOTS_NUMERIQUE = [
  "montant", "prix", "total", "reste", "solde", "tarif", "cout", "recette", "salaire", "frais", "ecolage",
  "acompte", "versement", "qte", "quantite", "moyenne",
];
const DEBUTS_CENTRE = ["code", "ref", "reference", "numero", "num", "matricule", "immatriculation", "prefixe", "identifiant"];
const MOTS_CENTRE = ["date", "statut", "etat"];

/** Numbers on the right; dates, statuses and codes centred; everything else on the left. */
export function alignementParDefaut(cleChamp: string, type: TypeChamp | undefined): AlignementH {
  const cle = cleChamp.toLowerCase();
  const contient = (mots: readonly string[]) => mots.some((m) => cle.includes(m));
  if (type === "montant" || type === "decimal" || type === "entier") return "right";
  if (type === "calcule" ? contient(MOTS_CALCULE_NUMERIQUE) : contient(MOTS_NUMERIQUE)) return "right";
  if (type === "date" || type === "statut") return "center";
  if (cle === "id" || DEBUTS_CENTRE.some((d) => cle.startsWith(d)) || contient(MOTS_CENTRE)) return "center";
  return "left";
}

// ---------------------------------------------------------------- sanitising

function membre<T extends string>(liste: readonly T[], v: unknown): v is T {
  return typeof v === "string" && (liste as readonly string[]).includes(v);
}

/** Only the three fields with allowed values; undefined when nothing remains. */
export function assainirStyle(brut: unknown): CellStyle | undefined {
  if (!estObjet(brut)) return undefined;
  const style: CellStyle = {};
  if (membre(ALIGNEMENTS_H, brut.h)) style.h = brut.h;
  if (membre(ALIGNEMENTS_V, brut.v)) style.v = brut.v;
  if (membre(DENSITES, brut.pad)) style.pad = brut.pad;
  return Object.keys(style).length > 0 ? style : undefined;
}

function assainirCarte(brut: unknown): Record<string, CellStyle> {
  if (!estObjet(brut)) return {};
  const entrees: [string, CellStyle][] = [];
  for (const [cle, valeur] of Object.entries(brut)) {
    const style = assainirStyle(valeur);
    if (style) entrees.push([cle, style]);
  }
  // fromEntries defines own properties: a key such as "__proto__" stays a plain entry.
  return Object.fromEntries(entrees);
}

export function dispositionParDefaut(): TableLayout {
  return { densiteGlobale: "normal", colonnes: {}, cellules: {} };
}

export function assainirDisposition(brut: unknown): TableLayout {
  if (!estObjet(brut)) return dispositionParDefaut();
  return {
    densiteGlobale: membre(DENSITES, brut.densiteGlobale) ? brut.densiteGlobale : "normal",
    colonnes: assainirCarte(brut.colonnes),
    cellules: assainirCarte(brut.cellules),
  };
}

// ---------------------------------------------------------------- storage

export const CLE_DISPOSITIONS = "kalixo-table-align-v1";

function lireToutes(): Record<string, unknown> {
  const texte = lireCle("local", CLE_DISPOSITIONS);
  if (texte === null) return {};
  try {
    const brut: unknown = JSON.parse(texte);
    return estObjet(brut) ? brut : {};
  } catch {
    return {};
  }
}

function propre<T>(carte: Record<string, T>, cle: string): T | undefined {
  return Object.hasOwn(carte, cle) ? carte[cle] : undefined;
}

export function chargerDisposition(moduleId: string): TableLayout {
  return assainirDisposition(propre(lireToutes(), moduleId));
}

/** Stores the sanitised layout of one module, the others untouched; answers what was stored. */
export function enregistrerDisposition(moduleId: string, disposition: unknown): TableLayout {
  const propreDisposition = assainirDisposition(disposition);
  const toutes = Object.fromEntries([...Object.entries(lireToutes()).filter(([cle]) => cle !== moduleId), [moduleId, propreDisposition]]);
  ecrireCle("local", CLE_DISPOSITIONS, JSON.stringify(toutes));
  return propreDisposition;
}

// ---------------------------------------------------------------- resolving

/** Cell entry, else column entry, else the defaults (column alignment, middle, module density). */
export function resoudreStyle(disposition: TableLayout, idEnregistrement: string, cleChamp: string, type: TypeChamp | undefined): CellStyleComplet {
  const cellule = propre(disposition.cellules, cleCellule(idEnregistrement, cleChamp));
  const colonne = propre(disposition.colonnes, cleChamp);
  return {
    h: cellule?.h ?? colonne?.h ?? alignementParDefaut(cleChamp, type),
    v: cellule?.v ?? colonne?.v ?? "middle",
    pad: cellule?.pad ?? colonne?.pad ?? disposition.densiteGlobale ?? "normal",
  };
}

/** Cell entries, column entries, and one more when the density is not `normal`. */
export function compterAjustements(disposition: TableLayout): number {
  return Object.keys(disposition.cellules).length + Object.keys(disposition.colonnes).length + (disposition.densiteGlobale !== "normal" ? 1 : 0);
}

export type Portee = "cellule" | "colonne";

/** A choice merged into the column entry or into the cell entry of a target. */
export function appliquerChoix(
  disposition: TableLayout,
  portee: Portee,
  idEnregistrement: string,
  cleChamp: string,
  choix: CellStyle,
): TableLayout {
  if (portee === "colonne") {
    const colonnes = { ...disposition.colonnes, [cleChamp]: { ...propre(disposition.colonnes, cleChamp), ...choix } };
    return assainirDisposition({ ...disposition, colonnes });
  }
  const cle = cleCellule(idEnregistrement, cleChamp);
  const cellules = { ...disposition.cellules, [cle]: { ...propre(disposition.cellules, cle), ...choix } };
  return assainirDisposition({ ...disposition, cellules });
}

/** CSS of a cell: its alignments and the screen padding of its density. */
export function styleCssCellule(style: CellStyle, densiteDocument: Densite = "normal"): {
  textAlign: AlignementH;
  verticalAlign: AlignementV;
  padding: string;
} {
  const p = PADDINGS[style.pad ?? densiteDocument] ?? PADDINGS.normal;
  return { textAlign: style.h ?? "left", verticalAlign: style.v ?? "middle", padding: `${p.ecranV}px ${p.ecranH}px` };
}
