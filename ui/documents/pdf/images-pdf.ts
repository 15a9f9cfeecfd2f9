// The PDF writer embeds PNG and JPEG only. A logo, signature or stamp stored in another format the
// page can show (WebP, GIF, SVG...) is redrawn once on a canvas as a PNG when a document is built,
// so that the PDF shows what the viewer and the print show.
import type { Structure } from "../../socle/registres/structure";
import { imagePdf } from "./description";

/** Turns an image address into a PNG data URL; undefined when the image cannot be decoded. */
export type RedessinPng = (dataUrl: string) => Promise<string | undefined>;

/** Longest side of a redrawn image, in pixels: far more than the 105 × 64 points it is fitted into. */
export const COTE_MAX_PX = 1200;

/** Width and height of the redrawn image: the image's own, scaled down to `COTE_MAX_PX` at most. */
export function tailleRedessin(largeur: number, hauteur: number, coteMax = COTE_MAX_PX): { largeur: number; hauteur: number } | null {
  if (!(largeur > 0) || !(hauteur > 0) || !Number.isFinite(largeur) || !Number.isFinite(hauteur)) return null;
  const echelle = Math.min(1, coteMax / Math.max(largeur, hauteur));
  return { largeur: Math.max(1, Math.round(largeur * echelle)), hauteur: Math.max(1, Math.round(hauteur * echelle)) };
}

/** The page's own decoder: the image element decodes, a canvas redraws, the canvas writes PNG. */
export const redessinNavigateur: RedessinPng = async (dataUrl) => {
  if (typeof document === "undefined" || typeof Image === "undefined") return undefined;
  try {
    const image = new Image();
    image.src = dataUrl;
    await image.decode();
    const taille = tailleRedessin(image.naturalWidth, image.naturalHeight);
    if (!taille) return undefined;
    const toile = document.createElement("canvas");
    toile.width = taille.largeur;
    toile.height = taille.hauteur;
    const contexte = toile.getContext("2d");
    if (!contexte) return undefined;
    contexte.drawImage(image, 0, 0, taille.largeur, taille.hauteur);
    return imagePdf(toile.toDataURL("image/png"));
  } catch {
    return undefined;
  }
};

/** Images already redrawn in this page, by their address (the same stamp serves every document). */
const MEMOIRE_MAX = 6;
const memoire = new Map<string, Promise<string | undefined>>();

function redessinMemorise(dataUrl: string, redessin: RedessinPng): Promise<string | undefined> {
  const connu = memoire.get(dataUrl);
  if (connu) return connu;
  const promesse = redessin(dataUrl).catch(() => undefined);
  memoire.set(dataUrl, promesse);
  while (memoire.size > MEMOIRE_MAX) memoire.delete(memoire.keys().next().value as string);
  return promesse;
}

/** Forgets the redrawn images (tests). */
export function oublierRedessins(): void {
  memoire.clear();
}

const CLES = [
  ["afficherLogo", "logoDataUrl"],
  ["apposerSignature", "signatureDataUrl"],
  ["apposerCachet", "cachetDataUrl"],
] as const;

/**
 * The identity as the PDF writer needs it: every image that a document draws (its box ticked) and
 * that is not PNG or JPEG is replaced by its PNG redrawing. An image that cannot be decoded is
 * left as it is, and the writer's description then leaves it out. Never throws.
 */
export async function structurePourPdf(structure: Structure, redessin: RedessinPng = redessinNavigateur): Promise<Structure> {
  let copie: Structure | null = null;
  for (const [drapeau, cle] of CLES) {
    const valeur = structure[cle];
    if (!structure[drapeau] || typeof valeur !== "string" || !/^data:image\//i.test(valeur) || imagePdf(valeur)) continue;
    const png = await redessinMemorise(valeur, redessin);
    if (!png || !imagePdf(png)) continue;
    copie ??= { ...structure };
    copie[cle] = png;
  }
  return copie ?? structure;
}
