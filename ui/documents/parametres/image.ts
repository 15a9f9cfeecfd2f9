// Logo, signature and stamp images: only real PNG, JPEG or WebP files are taken, recognised by their
// first bytes (not by a name or a declared type). An image whose longer side exceeds 1 200 px is
// drawn again at 1 200 px on that side, in its own type; a smaller one is kept byte for byte.
// Decoding and drawing go through one small function, so that the rules can be tested without a
// browser's image decoder.

import { octetsVersBase64 } from "../../engine/commun/enregistrer-fichier";

export type TypeImage = "image/png" | "image/jpeg" | "image/webp";

export const ACCEPT_IMAGES = "image/png,image/jpeg,image/webp";
export const COTE_MAX_IMAGE = 1200;
/** Encoder quality for JPEG and WebP redrawings (PNG is lossless). */
export const QUALITE_IMAGE = 0.92;
export const MESSAGE_IMAGE_ILLISIBLE = "Impossible de charger ce fichier image.";

/** The type told by the file's signature, or null when it is none of the three. */
export function typeImage(octets: Uint8Array): TypeImage | null {
  const a = (i: number) => octets[i];
  if (octets.length >= 8 && a(0) === 0x89 && a(1) === 0x50 && a(2) === 0x4e && a(3) === 0x47 && a(4) === 0x0d && a(5) === 0x0a && a(6) === 0x1a && a(7) === 0x0a) {
    return "image/png";
  }
  if (octets.length >= 3 && a(0) === 0xff && a(1) === 0xd8 && a(2) === 0xff) return "image/jpeg";
  const ascii = (debut: number, texte: string) => [...texte].every((c, i) => a(debut + i) === c.charCodeAt(0));
  if (octets.length >= 12 && ascii(0, "RIFF") && ascii(8, "WEBP")) return "image/webp";
  return null;
}

/** The size after reduction, or null when the image may stay as it is. */
export function tailleReduite(largeur: number, hauteur: number, max = COTE_MAX_IMAGE): { largeur: number; hauteur: number } | null {
  const cote = Math.max(largeur, hauteur);
  if (cote <= max) return null;
  const f = max / cote;
  return { largeur: Math.max(1, Math.round(largeur * f)), hauteur: Math.max(1, Math.round(hauteur * f)) };
}

export interface ImageDecodee {
  largeur: number;
  hauteur: number;
  /** Draws the image at that size and encodes it; answers a data URL. */
  encoder(largeur: number, hauteur: number, type: TypeImage, qualite: number): Promise<string>;
  liberer(): void;
}

/** Decodes image bytes; rejects when they are not a readable image. */
export type DecodeurImage = (fichier: Blob) => Promise<ImageDecodee>;

function dataUrl(type: TypeImage, octets: Uint8Array): string {
  return `data:${type};base64,${octetsVersBase64(octets)}`;
}

/**
 * The data URL to store for a chosen file. Rejects with "Impossible de charger ce fichier image."
 * when the file is not a PNG, JPEG or WebP image that decodes.
 */
export async function preparerImage(fichier: Blob, decoder: DecodeurImage = decodeurNavigateur): Promise<string> {
  let image: ImageDecodee | null = null;
  try {
    const octets = new Uint8Array(await fichier.arrayBuffer());
    const type = typeImage(octets);
    if (!type) throw new Error("signature");
    image = await decoder(new Blob([octets], { type }));
    if (!(image.largeur > 0 && image.hauteur > 0)) throw new Error("dimensions");
    const reduite = tailleReduite(image.largeur, image.hauteur);
    if (!reduite) return dataUrl(type, octets);
    const sortie = await image.encoder(reduite.largeur, reduite.hauteur, type, QUALITE_IMAGE);
    if (!/^data:image\/(png|jpeg|webp);base64,/.test(sortie)) throw new Error("encodage");
    return sortie;
  } catch {
    throw new Error(MESSAGE_IMAGE_ILLISIBLE);
  } finally {
    image?.liberer();
  }
}

/** The browser's own decoder and a canvas drawn with high-quality smoothing. */
export const decodeurNavigateur: DecodeurImage = async (fichier) => {
  const bitmap = await createImageBitmap(fichier);
  return {
    largeur: bitmap.width,
    hauteur: bitmap.height,
    async encoder(largeur, hauteur, type, qualite) {
      const toile = document.createElement("canvas");
      toile.width = largeur;
      toile.height = hauteur;
      const ctx = toile.getContext("2d");
      if (!ctx) throw new Error("canvas");
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = "high";
      ctx.drawImage(bitmap, 0, 0, largeur, hauteur);
      // A browser that cannot write WebP answers PNG, which keeps transparency and stays lossless.
      return toile.toDataURL(type, qualite);
    },
    liberer: () => bitmap.close(),
  };
};
