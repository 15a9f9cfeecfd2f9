// Document types, A4 page geometry and the orientation remembered per document type.
import { ecrireCle, lireCle, retirerCle } from "../../socle/commun/stockage";

export type Orientation = "portrait" | "landscape";
export type TypeDocument = "fiche" | "liste" | "vierge" | "contrat";

export const TYPES_DOCUMENT: readonly TypeDocument[] = ["fiche", "liste", "vierge", "contrat"];

export const ORIENTATION_RECOMMANDEE: Readonly<Record<TypeDocument, Orientation>> = {
  fiche: "portrait",
  liste: "landscape",
  vierge: "landscape",
  contrat: "portrait",
};

export const LIBELLE_COURT: Readonly<Record<Orientation, string>> = { portrait: "Portrait", landscape: "Paysage" };
export const LIBELLE_LONG: Readonly<Record<Orientation, string>> = {
  portrait: "Portrait (A4 vertical)",
  landscape: "Paysage (A4 horizontal)",
};
/** Footer and format label. */
export const LIBELLE_FORMAT: Readonly<Record<Orientation, string>> = { portrait: "A4 Portrait", landscape: "A4 Paysage" };

export interface PageGeometry {
  largeurPt: number;
  hauteurPt: number;
  /** Usable width of header bands and rules. */
  largeurUtilePt: number;
  /** Left, top and right PDF page margin. */
  margePt: number;
  /** Page margin of the print rendering. */
  margeCssMm: number;
  /** Most columns in a list statement. */
  maxColonnes: number;
  /** Most fields on a blank form. */
  maxChampsVierge: number;
  taillePolicePt: number;
  maxLargeurApercuPx: number;
}

export const GEOMETRIES: Readonly<Record<Orientation, Readonly<PageGeometry>>> = {
  landscape: {
    largeurPt: 841.89,
    hauteurPt: 595.28,
    largeurUtilePt: 786,
    margePt: 28,
    margeCssMm: 10,
    maxColonnes: 9,
    maxChampsVierge: 8,
    taillePolicePt: 8.5,
    maxLargeurApercuPx: 1080,
  },
  portrait: {
    largeurPt: 595.28,
    hauteurPt: 841.89,
    largeurUtilePt: 539,
    margePt: 28,
    margeCssMm: 12,
    maxColonnes: 6,
    maxChampsVierge: 5,
    taillePolicePt: 9,
    maxLargeurApercuPx: 794,
  },
};

export function estOrientation(valeur: unknown): valeur is Orientation {
  return valeur === "portrait" || valeur === "landscape";
}

/** Any value other than the two orientations reads as portrait. */
export function orientationOuPortrait(valeur: unknown): Orientation {
  return estOrientation(valeur) ? valeur : "portrait";
}

export interface OrientationMemory {
  fiche: Orientation;
  liste: Orientation;
  vierge: Orientation;
  contrat: Orientation;
  /** Orientation of the most recent choice, whatever its type. */
  derniere: Orientation;
}

export const CLE_MEMOIRE_ORIENTATION = "kalixo-doc-orientation-v1";

export function memoireParDefaut(): OrientationMemory {
  return { ...ORIENTATION_RECOMMANDEE, derniere: "portrait" };
}

/** A stored text read field by field; anything unreadable keeps the recommended orientation. */
export function memoireDepuisTexte(texte: string | null): OrientationMemory {
  const memoire = memoireParDefaut();
  if (texte === null) return memoire;
  let brut: unknown;
  try {
    brut = JSON.parse(texte);
  } catch {
    return memoire;
  }
  if (!brut || typeof brut !== "object" || Array.isArray(brut)) return memoire;
  const v = brut as Record<string, unknown>;
  for (const type of TYPES_DOCUMENT) if (estOrientation(v[type])) memoire[type] = v[type];
  if (estOrientation(v.derniere)) memoire.derniere = v.derniere;
  return memoire;
}

export function lireMemoireOrientation(): OrientationMemory {
  return memoireDepuisTexte(lireCle("local", CLE_MEMOIRE_ORIENTATION));
}

/** Remembers the orientation of one document type (and as the latest choice); answers the new memory. */
export function choisirOrientation(type: TypeDocument, orientation: Orientation): OrientationMemory {
  const memoire = { ...lireMemoireOrientation(), [type]: orientation, derniere: orientation };
  ecrireCle("local", CLE_MEMOIRE_ORIENTATION, JSON.stringify(memoire));
  return memoire;
}

export function reinitialiserMemoireOrientation(): OrientationMemory {
  retirerCle("local", CLE_MEMOIRE_ORIENTATION);
  return memoireParDefaut();
}
