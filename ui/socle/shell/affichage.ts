// Display preferences and layout rules: theme, form density, layout by viewport, title fitting and
// the on-screen keyboard. Storage is reached only through the never-throwing helpers.
import {
  CLE_FORM_AFFICHAGE,
  CLE_FORM_AFFICHAGE_TELEPHONE,
  CLE_THEME,
  ecrireCle,
  lireCle,
} from "../commun/stockage";

export type Theme = "clair" | "sombre";

export function chargerTheme(compteId?: string | null): Theme {
  if (compteId) {
    const propre = lireCle("local", `${CLE_THEME}-${compteId}`);
    if (propre === "clair" || propre === "sombre") return propre;
  }
  return lireCle("local", CLE_THEME) === "sombre" ? "sombre" : "clair";
}

export function enregistrerTheme(theme: Theme, compteId?: string | null): void {
  ecrireCle("local", CLE_THEME, theme);
  if (compteId) ecrireCle("local", `${CLE_THEME}-${compteId}`, theme);
}

export function basculerTheme(theme: Theme): Theme {
  return theme === "clair" ? "sombre" : "clair";
}

export interface ReglagesFormulaire {
  hauteurChampPx: number;
  espacementLibellePx: number;
}

/** Puts the form density on the root element as the CSS variables the forms read. */
export function appliquerVariablesDensite(r: ReglagesFormulaire, racine: CSSStyleDeclaration = document.documentElement.style): void {
  racine.setProperty("--hauteur-champ", `${r.hauteurChampPx}px`);
  racine.setProperty("--espacement-libelle", `${r.espacementLibellePx}px`);
}

export const BORNES_HAUTEUR = { min: 40, max: 56 } as const;
export const BORNES_ESPACEMENT = { min: 2, max: 16 } as const;

export function reglagesParDefaut(telephone: boolean): ReglagesFormulaire {
  return telephone ? { hauteurChampPx: 40, espacementLibellePx: 2 } : { hauteurChampPx: 44, espacementLibellePx: 8 };
}

export function cleReglages(telephone: boolean): string {
  return telephone ? CLE_FORM_AFFICHAGE_TELEPHONE : CLE_FORM_AFFICHAGE;
}

function borner(v: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, v));
}

function nombre(v: unknown): number | null {
  if (typeof v === "number" && Number.isFinite(v)) return v;
  if (typeof v === "string" && v.trim() !== "" && Number.isFinite(Number(v))) return Number(v);
  return null;
}

/** Any stored shape, made valid: missing or non-numeric values take the defaults, the rest is clamped. */
export function normaliserReglages(brut: unknown, telephone: boolean): ReglagesFormulaire {
  const def = reglagesParDefaut(telephone);
  const o = brut && typeof brut === "object" ? (brut as Record<string, unknown>) : {};
  return {
    hauteurChampPx: borner(nombre(o.hauteurChampPx) ?? def.hauteurChampPx, BORNES_HAUTEUR.min, BORNES_HAUTEUR.max),
    espacementLibellePx: borner(
      nombre(o.espacementLibellePx) ?? def.espacementLibellePx,
      BORNES_ESPACEMENT.min,
      BORNES_ESPACEMENT.max,
    ),
  };
}

export function chargerReglages(telephone: boolean, compteId?: string | null): ReglagesFormulaire {
  const cle = cleReglages(telephone);
  const texte = (compteId ? lireCle("local", `${cle}-${compteId}`) : null) ?? lireCle("local", cle);
  if (texte === null) return reglagesParDefaut(telephone);
  try {
    return normaliserReglages(JSON.parse(texte), telephone);
  } catch {
    return reglagesParDefaut(telephone);
  }
}

export function enregistrerReglages(r: ReglagesFormulaire, telephone: boolean, compteId?: string | null): ReglagesFormulaire {
  const propres = normaliserReglages(r, telephone);
  const texte = JSON.stringify({ hauteurChampPx: propres.hauteurChampPx, espacementLibellePx: propres.espacementLibellePx });
  const cle = cleReglages(telephone);
  ecrireCle("local", cle, texte);
  if (compteId) ecrireCle("local", `${cle}-${compteId}`, texte);
  return propres;
}

export type Disposition = "telephone" | "tablette" | "bureau";

/** Phone layout: a narrow window, or a phone held sideways (coarse pointer, low and not too wide). */
export function estDispositionTelephone(largeur: number, hauteur: number, pointeurGrossier: boolean): boolean {
  return largeur <= 639 || (pointeurGrossier && hauteur <= 500 && largeur <= 920);
}

export function disposition(largeur: number, hauteur: number, pointeurGrossier: boolean): Disposition {
  if (estDispositionTelephone(largeur, hauteur, pointeurGrossier)) return "telephone";
  return largeur >= 1024 ? "bureau" : "tablette";
}

export interface EtatTitre {
  taillePx: number;
  espacementEm: number;
}

export const TITRE_DEPART: EtatTitre = { taillePx: 16.5, espacementEm: 0 };

const arrondi = (v: number) => Math.round(v * 1000) / 1000;

/**
 * Shrinks the phone header title until it fits its box: first the size down to 11.2 px, then the
 * letter spacing down to -0.04 em, then the size down to 10 px; at most 60 rounds.
 * `largeurTexte` measures the text drawn with the given size and spacing.
 */
export function ajusterTitre(largeurBoite: number, largeurTexte: (e: EtatTitre) => number): EtatTitre {
  let e: EtatTitre = { ...TITRE_DEPART };
  if (largeurBoite < 40) return e;
  for (let tour = 0; tour < 60 && largeurTexte(e) - largeurBoite > 0.5; tour++) {
    if (e.taillePx > 11.2) e = { ...e, taillePx: Math.max(11.2, arrondi(e.taillePx - 0.4)) };
    else if (e.espacementEm > -0.04) e = { ...e, espacementEm: Math.max(-0.04, arrondi(e.espacementEm - 0.005)) };
    else if (e.taillePx > 10) e = { ...e, taillePx: Math.max(10, arrondi(e.taillePx - 0.3)) };
    else break;
  }
  return e;
}

/** Whether the on-screen keyboard is taken to be open (narrow windows only). */
export function clavierOuvert(
  largeurFenetre: number,
  hauteurFenetre: number,
  hauteurVisuelle: number | null,
  focus: { tagName: string; type?: string } | null,
): boolean {
  if (largeurFenetre >= 640) return false;
  if (hauteurVisuelle !== null && hauteurVisuelle < 0.78 * hauteurFenetre) return true;
  if (!focus) return false;
  const tag = focus.tagName.toUpperCase();
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag !== "INPUT") return false;
  const type = (focus.type ?? "text").toLowerCase();
  return type !== "checkbox" && type !== "range" && type !== "file";
}
