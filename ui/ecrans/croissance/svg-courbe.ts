// One growth chart as an SVG text (vector lines and text), for the PDF page.

import { AGE_MAX_MOIS, JOURS_PAR_MOIS, PERCENTILES } from "./oms";
import { formaterDecimal, type PointMesure } from "./mesures";
import { bornesValeurs, couleurPercentile, type CourbesPercentiles, type PaletteGraphique } from "./serie-graphique";

export interface OptionsSvg {
  titre: string;
  etiquetteY: string;
  largeur: number;
  hauteur: number;
  palette: PaletteGraphique;
}

function echapper(t: string): string {
  return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

const r2 = (v: number) => Math.round(v * 100) / 100;

/** A tick spacing of 1, 2, 2.5 or 5 × 10^k giving about `cible` intervals over the range. */
export function pasLisible(etendue: number, cible: number): number {
  if (!(etendue > 0)) return 1;
  const brut = etendue / Math.max(1, cible);
  const puissance = Math.pow(10, Math.floor(Math.log10(brut)));
  const pas = [1, 2, 2.5, 5, 10].find((m) => m * puissance >= brut) ?? 10;
  return pas * puissance;
}

export function svgCourbe(courbes: CourbesPercentiles, points: readonly PointMesure[], o: OptionsSvg): string {
  const { palette } = o;
  const marge = { gauche: 34, droite: 26, haut: 20, bas: 28 };
  const l = o.largeur - marge.gauche - marge.droite;
  const h = o.hauteur - marge.haut - marge.bas;
  const { min, max } = bornesValeurs(courbes, points);
  const px = (mois: number) => r2(marge.gauche + (mois / AGE_MAX_MOIS) * l);
  const py = (v: number) => r2(marge.haut + h - ((v - min) / (max - min)) * h);
  const mois = courbes.jours.map((j) => j / JOURS_PAR_MOIS);
  const ligne = (valeurs: number[]) => valeurs.map((v, i) => `${px(mois[i])},${py(v)}`).join(" ");
  const police = 'font-family="Roboto"';
  const morceaux: string[] = [];

  morceaux.push(`<rect x="0" y="0" width="${o.largeur}" height="${o.hauteur}" fill="${palette.fond}"/>`);
  morceaux.push(`<text x="${marge.gauche}" y="12" ${police} font-size="8.5" font-weight="bold" fill="${palette.texte}">${echapper(o.titre)}</text>`);

  // Grid and axis values.
  for (let m = 0; m <= AGE_MAX_MOIS; m += 3) {
    morceaux.push(`<line x1="${px(m)}" y1="${marge.haut}" x2="${px(m)}" y2="${marge.haut + h}" stroke="${palette.grille}" stroke-width="0.5"/>`);
    morceaux.push(`<text x="${px(m)}" y="${marge.haut + h + 9}" ${police} font-size="6.5" text-anchor="middle" fill="${palette.texteDoux}">${m}</text>`);
  }
  const pas = pasLisible(max - min, 6);
  for (let v = Math.ceil(min / pas) * pas; v <= max + 1e-9; v += pas) {
    morceaux.push(`<line x1="${marge.gauche}" y1="${py(v)}" x2="${marge.gauche + l}" y2="${py(v)}" stroke="${palette.grille}" stroke-width="0.5"/>`);
    const decimales = Number.isInteger(Math.round(v * 1000) / 1000) ? 0 : 1;
    morceaux.push(`<text x="${marge.gauche - 3}" y="${r2(py(v) + 2.2)}" ${police} font-size="6.5" text-anchor="end" fill="${palette.texteDoux}">${formaterDecimal(v, decimales)}</text>`);
  }
  morceaux.push(`<text x="${marge.gauche + l / 2}" y="${o.hauteur - 3}" ${police} font-size="7" text-anchor="middle" fill="${palette.texteDoux}">Âge (mois)</text>`);
  morceaux.push(
    `<text x="8" y="${marge.haut + h / 2}" ${police} font-size="7" text-anchor="middle" fill="${palette.texteDoux}" transform="rotate(-90 8 ${marge.haut + h / 2})">${echapper(o.etiquetteY)}</text>`,
  );

  // Bands P3–P97 and P15–P85, then the five curves with their names.
  const bande = (haut: number[], bas: number[], couleur: string) =>
    `<polygon points="${ligne(haut)} ${bas
      .map((v, i) => `${px(mois[i])},${py(v)}`)
      .reverse()
      .join(" ")}" fill="${couleur}" stroke="none"/>`;
  const [p3, p15, , p85, p97] = courbes.valeurs;
  morceaux.push(bande(p97, p3, palette.bandeLarge));
  morceaux.push(bande(p85, p15, palette.bandeEtroite));
  PERCENTILES.forEach((p, k) => {
    const couleur = couleurPercentile(palette, k);
    const tirets = p.z === 0 ? "" : ' stroke-dasharray="3 2"';
    morceaux.push(`<polyline points="${ligne(courbes.valeurs[k])}" fill="none" stroke="${couleur}" stroke-width="${p.z === 0 ? 1.2 : 0.8}"${tirets}/>`);
    const dernier = courbes.valeurs[k][courbes.valeurs[k].length - 1];
    morceaux.push(`<text x="${r2(marge.gauche + l + 2)}" y="${r2(py(dernier) + 2.2)}" ${police} font-size="6" fill="${couleur}">${p.nom}</text>`);
  });
  morceaux.push(`<rect x="${marge.gauche}" y="${marge.haut}" width="${l}" height="${h}" fill="none" stroke="${palette.texteDoux}" stroke-width="0.6"/>`);

  // The baby's measurements, joined in date order.
  if (points.length > 1) {
    morceaux.push(`<polyline points="${points.map((p) => `${px(p.ageMois)},${py(p.valeur)}`).join(" ")}" fill="none" stroke="${palette.mesure}" stroke-width="1"/>`);
  }
  for (const p of points) {
    morceaux.push(`<circle cx="${px(p.ageMois)}" cy="${py(p.valeur)}" r="2.2" fill="${palette.mesure}" stroke="${palette.fond}" stroke-width="0.6"/>`);
  }

  return `<svg xmlns="http://www.w3.org/2000/svg" width="${o.largeur}" height="${o.hauteur}" viewBox="0 0 ${o.largeur} ${o.hauteur}">${morceaux.join("")}</svg>`;
}
