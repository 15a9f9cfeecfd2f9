// Sheet size, paging and zoom of the A4 viewer.
import type { Orientation } from "../modele/orientation";

export const FEUILLE_PX: Readonly<Record<Orientation, { largeur: number; hauteur: number }>> = {
  portrait: { largeur: 794, hauteur: 1123 },
  landscape: { largeur: 1123, hauteur: 794 },
};

export const LIGNES_PAR_PAGE: Readonly<Record<Orientation, number>> = { portrait: 16, landscape: 10 };
export const ECHELLE_MIN = 0.24;
export const ECHELLE_MAX = 2;
export const PAS_ZOOM = 0.12;

export function nombrePages(nbLignes: number, orientation: Orientation): number {
  return Math.max(1, Math.ceil(nbLignes / LIGNES_PAR_PAGE[orientation]));
}

/** Index of the first row and the row count of page i (from 1). */
export function tranchePage(page: number, orientation: Orientation): { debut: number; fin: number } {
  const n = LIGNES_PAR_PAGE[orientation];
  return { debut: (page - 1) * n, fin: page * n };
}

function borner(echelle: number): number {
  return Math.min(ECHELLE_MAX, Math.max(ECHELLE_MIN, echelle));
}

/**
 * Fit mode: the sheet scaled to the stage width less 20 px (never below 240 px), never above 1.
 * Answers the current scale when the change would be 0.004 or less.
 */
export function echelleAjustee(largeurScene: number, largeurFeuille: number, courante: number): number {
  const disponible = Math.max(240, largeurScene - 20);
  const brute = Math.round(Math.min(1, disponible / largeurFeuille) * 10000) / 10000;
  const echelle = borner(brute);
  return Math.abs(echelle - courante) > 0.004 ? echelle : courante;
}

/** "−" and "+": 0.12 less or more, rounded to 3 decimals, within 0.24..2. */
export function echelleZoom(courante: number, sens: -1 | 1): number {
  return borner(Math.round((courante + sens * PAS_ZOOM) * 1000) / 1000);
}

export function texteZoom(echelle: number): string {
  return `${Math.round(echelle * 100)} %`;
}

/** Size of the frame holding the scaled sheet. */
export function tailleCadre(largeurFeuille: number, hauteurFeuille: number, hauteurContenu: number, echelle: number): { largeur: number; hauteur: number } {
  return {
    largeur: Math.ceil(largeurFeuille * echelle),
    hauteur: Math.ceil(Math.max(hauteurFeuille, hauteurContenu) * echelle),
  };
}
