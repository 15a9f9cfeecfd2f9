// The on-screen growth chart drawn with uPlot (canvas). This module and the library form one chunk
// that the chart screen fetches on first use.

import uPlot from "uplot";
import "uplot/dist/uPlot.min.css";
import { PERCENTILES } from "./oms";
import { couleurPercentile, type DonneesAlignees, type PaletteGraphique } from "./serie-graphique";

export interface OptionsGraphique {
  donnees: DonneesAlignees;
  /** Position on the x axis and value of each measurement, by its index. */
  points: ReadonlyArray<{ ageMois: number; valeur: number }>;
  bornes: { min: number; max: number };
  etiquetteY: string;
  largeur: number;
  hauteur: number;
  palette: PaletteGraphique;
  /** Called with the measurement under the pointer or the finger (null when none is near). */
  onPointe: (index: number | null) => void;
}

export interface Graphique {
  redimensionner(largeur: number, hauteur: number): void;
  /** Rings one measurement (null: none). */
  marquer(index: number | null): void;
  detruire(): void;
}

const RAYON_POINTE_PX = 22;

function virgule(v: number, decimales: number): string {
  return v.toFixed(decimales).replace(".", ",").replace(/^-/, "\u2212");
}

export function creerGraphique(cible: HTMLElement, o: OptionsGraphique): Graphique {
  const { donnees, palette } = o;
  let marque: number | null = null;
  const etroit = o.largeur < 480;
  const police = `${etroit ? 11 : 12}px system-ui, "Segoe UI", Roboto, sans-serif`;

  const seriesPercentiles: uPlot.Series[] = PERCENTILES.map((p, k) => ({
    label: p.nom,
    stroke: couleurPercentile(palette, k),
    width: p.z === 0 ? 2 : 1.25,
    dash: p.z === 0 ? undefined : [5, 4],
    points: { show: false },
  }));
  const seriesMesures: uPlot.Series[] = donnees.mesures.map((_, k) => ({
    label: k === 0 ? "Mesures" : `Mesures ${k + 1}`,
    stroke: palette.mesure,
    width: 2,
    spanGaps: true,
    // Only the first layer is joined by a line; further layers (second measurement of a day) are dots.
    paths: k === 0 ? undefined : () => null,
    points: { show: true, size: etroit ? 7 : 8, fill: palette.mesure, stroke: palette.fond, width: 1.5 },
  }));

  const axe = (cote: "x" | "y"): uPlot.Axis => ({
    stroke: palette.texteDoux,
    font: police,
    labelFont: `600 ${police}`,
    grid: { stroke: palette.grille, width: 1 },
    ticks: { stroke: palette.grille, width: 1, size: 4 },
    ...(cote === "x"
      ? {
          label: "Âge (mois)",
          incrs: [1, 2, 3, 6],
          space: etroit ? 34 : 40,
          values: (_u: uPlot, valeurs: number[]) => valeurs.map((v) => String(Math.round(v))),
        }
      : {
          label: o.etiquetteY,
          space: 32,
          size: etroit ? 40 : 48,
          values: (_u: uPlot, valeurs: number[], _a: number, _s: number, pas: number) => valeurs.map((v) => virgule(v, pas < 1 ? 1 : 0)),
        }),
  });

  const positions = () =>
    o.points.map((p) => ({ x: u.valToPos(p.ageMois, "x"), y: u.valToPos(p.valeur, "y") }));

  const options: uPlot.Options = {
    width: o.largeur,
    height: o.hauteur,
    padding: [12, etroit ? 30 : 36, 0, 0],
    // Smooth curves: no rounding of line points to whole pixels.
    pxAlign: false,
    legend: { show: false },
    cursor: { show: false, drag: { x: false, y: false } },
    select: { show: false, left: 0, top: 0, width: 0, height: 0 },
    scales: {
      x: { time: false, range: () => [0, 24] },
      y: { range: () => [o.bornes.min, o.bornes.max] },
    },
    axes: [axe("x"), axe("y")],
    series: [{ label: "Âge (mois)" }, ...seriesPercentiles, ...seriesMesures],
    bands: [
      { series: [5, 1], fill: palette.bandeLarge },
      { series: [4, 2], fill: palette.bandeEtroite },
    ],
    hooks: {
      draw: [
        (u) => {
          const ctx = u.ctx;
          const r = uPlot.pxRatio;
          ctx.save();
          // Percentile names at the right end of their curves.
          ctx.font = `600 ${Math.round((etroit ? 10 : 11) * r)}px system-ui, "Segoe UI", Roboto, sans-serif`;
          ctx.textBaseline = "middle";
          const dernier = donnees.x.length - 1;
          PERCENTILES.forEach((p, k) => {
            const y = u.valToPos(donnees.percentiles[k][dernier], "y", true);
            const x = u.valToPos(donnees.x[dernier], "x", true) + 4 * r;
            ctx.fillStyle = couleurPercentile(palette, k);
            ctx.fillText(p.nom, x, y);
          });
          if (marque !== null && o.points[marque]) {
            const p = o.points[marque];
            ctx.strokeStyle = palette.selection;
            ctx.lineWidth = 3 * r;
            ctx.beginPath();
            ctx.arc(u.valToPos(p.ageMois, "x", true), u.valToPos(p.valeur, "y", true), 8 * r, 0, 2 * Math.PI);
            ctx.stroke();
          }
          ctx.restore();
        },
      ],
    },
  };

  const u = new uPlot(options, [donnees.x, ...donnees.percentiles, ...donnees.mesures] as uPlot.AlignedData, cible);

  const proche = (ev: PointerEvent): number | null => {
    const boite = u.over.getBoundingClientRect();
    const x = ev.clientX - boite.left;
    const y = ev.clientY - boite.top;
    let meilleur: number | null = null;
    let distance = RAYON_POINTE_PX;
    positions().forEach((p, i) => {
      const d = Math.hypot(p.x - x, p.y - y);
      if (d <= distance) {
        distance = d;
        meilleur = i;
      }
    });
    return meilleur;
  };
  const survol = (ev: PointerEvent) => o.onPointe(proche(ev));
  u.over.addEventListener("pointermove", survol);
  u.over.addEventListener("pointerdown", survol);

  return {
    redimensionner(largeur, hauteur) {
      u.setSize({ width: largeur, height: hauteur });
    },
    marquer(index) {
      if (marque === index) return;
      marque = index;
      u.redraw(false, false);
    },
    detruire() {
      u.over.removeEventListener("pointermove", survol);
      u.over.removeEventListener("pointerdown", survol);
      u.destroy();
    },
  };
}
