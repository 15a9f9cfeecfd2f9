// What the growth charts draw, independent of the drawing library: the percentile curves on an age
// grid, the measurement layers aligned on the same ages, the axis ranges and the two palettes.

import { AGE_MAX_JOURS, JOURS_PAR_MOIS, PERCENTILES, lmsAuJour, valeurAuZ, type TableLms } from "./oms";
import type { PointMesure } from "./mesures";

/** Spacing of the percentile grid, in days. */
export const PAS_GRILLE_JOURS = 7;

export interface CourbesPercentiles {
  /** Ages in days, increasing. */
  jours: number[];
  /** One array per percentile of `PERCENTILES`, aligned with `jours`. */
  valeurs: number[][];
}

function grille(pas: number): number[] {
  const jours: number[] = [];
  for (let j = 0; j < AGE_MAX_JOURS; j += pas) jours.push(j);
  jours.push(AGE_MAX_JOURS);
  return jours;
}

function percentilesAuJour(table: TableLms, jours: number): number[] {
  const lms = lmsAuJour(table, jours);
  return PERCENTILES.map((p) => (lms ? valeurAuZ(lms, p.z) : Number.NaN));
}

/** The P3, P15, P50, P85 and P97 values every `pas` days from birth to 24 months. */
export function courbesPercentiles(table: TableLms, pas: number = PAS_GRILLE_JOURS): CourbesPercentiles {
  const jours = grille(pas);
  const valeurs: number[][] = PERCENTILES.map(() => []);
  for (const j of jours) percentilesAuJour(table, j).forEach((v, k) => valeurs[k].push(v));
  return { jours, valeurs };
}

/**
 * Series aligned on one x axis (age in months), as line-chart libraries take them: the grid ages
 * and the measurement ages together; the five percentiles at every age; then the measurements in
 * layers, the k-th layer holding the k-th measurement of each day (two measurements on one day need
 * two layers), null elsewhere. `index[k][i]` is the index in `points` of the value `mesures[k][i]`.
 */
export interface DonneesAlignees {
  x: number[];
  percentiles: number[][];
  mesures: Array<Array<number | null>>;
  index: Array<Array<number | null>>;
}

export function alignerDonnees(table: TableLms, points: readonly PointMesure[], pas: number = PAS_GRILLE_JOURS): DonneesAlignees {
  const parJour = new Map<number, number[]>();
  for (const j of grille(pas)) parJour.set(j, []);
  points.forEach((p, i) => {
    const liste = parJour.get(p.jours);
    if (liste) liste.push(i);
    else parJour.set(p.jours, [i]);
  });
  const jours = [...parJour.keys()].sort((a, b) => a - b);
  const couches = Math.max(1, ...[...parJour.values()].map((l) => l.length));
  const percentiles: number[][] = PERCENTILES.map(() => []);
  const mesures: Array<Array<number | null>> = Array.from({ length: couches }, () => []);
  const index: Array<Array<number | null>> = Array.from({ length: couches }, () => []);
  for (const j of jours) {
    percentilesAuJour(table, j).forEach((v, k) => percentiles[k].push(v));
    const ici = parJour.get(j) ?? [];
    for (let k = 0; k < couches; k++) {
      const i = ici[k];
      mesures[k].push(i === undefined ? null : points[i].valeur);
      index[k].push(i === undefined ? null : i);
    }
  }
  return { x: jours.map((j) => j / JOURS_PAR_MOIS), percentiles, mesures, index };
}

/** The value range to show: the P3–P97 band widened to every measurement, with a small margin. */
export function bornesValeurs(courbes: CourbesPercentiles, points: readonly PointMesure[]): { min: number; max: number } {
  const finies = (t: number[]) => t.filter(Number.isFinite);
  let min = Math.min(...finies(courbes.valeurs[0]), ...points.map((p) => p.valeur));
  let max = Math.max(...finies(courbes.valeurs[courbes.valeurs.length - 1]), ...points.map((p) => p.valeur));
  const marge = (max - min) * 0.04;
  min = Math.max(0, min - marge);
  max += marge;
  return { min, max };
}

/** Colours of a chart; the PDF uses the light ones. */
export interface PaletteGraphique {
  texte: string;
  texteDoux: string;
  grille: string;
  fond: string;
  /** P3 and P97, P15 and P85, P50. */
  lignes: [string, string, string];
  bandeLarge: string;
  bandeEtroite: string;
  mesure: string;
  selection: string;
}

export const PALETTES: Readonly<Record<"clair" | "sombre", PaletteGraphique>> = {
  clair: {
    texte: "#111318",
    texteDoux: "#5a6070",
    grille: "#e2e8f0",
    fond: "#ffffff",
    lignes: ["#c2410c", "#ca8a04", "#15803d"],
    bandeLarge: "rgba(21, 128, 61, 0.07)",
    bandeEtroite: "rgba(21, 128, 61, 0.13)",
    mesure: "#1d3f91",
    selection: "#e8a808",
  },
  sombre: {
    texte: "#f2f3f5",
    texteDoux: "#a2a8b4",
    grille: "#33373f",
    fond: "#1e1e22",
    lignes: ["#fb923c", "#facc15", "#4ade80"],
    bandeLarge: "rgba(74, 222, 128, 0.08)",
    bandeEtroite: "rgba(74, 222, 128, 0.16)",
    mesure: "#93b4ff",
    selection: "#facc15",
  },
};

/** The line colour of the k-th percentile (P3, P15, P50, P85, P97). */
export function couleurPercentile(palette: PaletteGraphique, k: number): string {
  return palette.lignes[[0, 1, 2, 1, 0][k] as 0 | 1 | 2];
}
