// Widths of texts as the page draws them, measured on an offscreen canvas and remembered: a list
// measures the same values again at every key typed in its search box.

/** Fonts of the table, from the root font size (rem) and family. */
export interface Polices {
  taille: number;
  famille: string;
}

let contexteMesure: OffscreenCanvasRenderingContext2D | null | undefined;
/** The font last given to the canvas: setting it again costs a parse of the CSS font. */
let policeCanvas = "";
/** Widths already measured, by CSS font then text: a list measures the same values at every key. */
const largeursMesurees = new Map<string, Map<string, number>>();
/** Texts remembered per font before that font's widths are forgotten. */
const LARGEURS_MAX_PAR_POLICE = 50_000;

// A font that finishes loading changes the widths of its texts.
if (typeof document !== "undefined") document.fonts?.addEventListener?.("loadingdone", () => largeursMesurees.clear());

/** Width in px of `texte` drawn in `police` (a CSS font); an estimate where the page cannot measure. */
export function largeurTexte(texte: string, police: { poids: number; taille: number; famille: string; espacement?: number }): number {
  if (contexteMesure === undefined) contexteMesure = typeof OffscreenCanvas === "undefined" ? null : new OffscreenCanvas(1, 1).getContext("2d");
  const espacement = (police.espacement ?? 0) * texte.length;
  if (!contexteMesure) return texte.length * police.taille * (police.poids >= 600 ? 0.66 : 0.6) + espacement;
  const css = `${police.poids} ${police.taille}px ${police.famille}`;
  let connues = largeursMesurees.get(css);
  if (!connues) largeursMesurees.set(css, (connues = new Map()));
  let largeur = connues.get(texte);
  if (largeur === undefined) {
    if (policeCanvas !== css) {
      contexteMesure.font = css;
      policeCanvas = css;
    }
    largeur = Math.ceil(contexteMesure.measureText(texte).width);
    if (connues.size >= LARGEURS_MAX_PAR_POLICE) connues.clear();
    connues.set(texte, largeur);
  }
  return largeur + espacement;
}
