// Logo, signature and stamp images: only real PNG, JPEG or WebP files are taken, recognised by their
// first bytes (not by a name or a declared type). A file over 20 MB, or whose header announces more
// than 40 megapixels, is refused before any decoding. Every accepted image is decoded with its
// orientation applied and drawn again on a canvas (at 1 200 px on its longer side when it is
// larger), in its own type: what is stored holds the pixels only, never the file's own metadata
// (a phone photo's EXIF, GPS position, comments). Decoding and drawing go through one small
// function, so that the rules can be tested without a browser's image decoder.

export type TypeImage = "image/png" | "image/jpeg" | "image/webp";

export const ACCEPT_IMAGES = "image/png,image/jpeg,image/webp";
export const COTE_MAX_IMAGE = 1200;
/** Encoder quality for JPEG and WebP redrawings (PNG is lossless). */
export const QUALITE_IMAGE = 0.92;
export const MESSAGE_IMAGE_ILLISIBLE = "Impossible de charger ce fichier image.";
/** The largest image file taken, in bytes (20 MB). */
export const TAILLE_MAX_IMAGE = 20_000_000;
/** The most pixels an image may announce in its header (40 megapixels). */
export const PIXELS_MAX_IMAGE = 40_000_000;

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

export interface Dimensions {
  largeur: number;
  hauteur: number;
}

function be16(o: Uint8Array, i: number): number {
  return (o[i] << 8) | o[i + 1];
}
function be32(o: Uint8Array, i: number): number {
  return ((o[i] << 24) | (o[i + 1] << 16) | (o[i + 2] << 8) | o[i + 3]) >>> 0;
}
function le16(o: Uint8Array, i: number): number {
  return o[i] | (o[i + 1] << 8);
}
function le24(o: Uint8Array, i: number): number {
  return o[i] | (o[i + 1] << 8) | (o[i + 2] << 16);
}
function ascii(o: Uint8Array, i: number, texte: string): boolean {
  return [...texte].every((c, k) => o[i + k] === c.charCodeAt(0));
}

/** PNG: the IHDR chunk comes first, width and height as 32-bit big-endian numbers. */
function dimensionsPng(o: Uint8Array): Dimensions | null {
  if (o.length < 24 || !ascii(o, 12, "IHDR")) return null;
  return { largeur: be32(o, 16), hauteur: be32(o, 20) };
}

/** JPEG: the first start-of-frame segment (baseline, progressive, lossless, arithmetic) gives the size. */
function dimensionsJpeg(o: Uint8Array): Dimensions | null {
  let i = 2;
  while (i + 1 < o.length) {
    if (o[i] !== 0xff) return null;
    const marqueur = o[i + 1];
    if (marqueur === 0xff) {
      i += 1; // fill byte
      continue;
    }
    if (marqueur === 0x01 || (marqueur >= 0xd0 && marqueur <= 0xd8)) {
      i += 2; // markers without a length
      continue;
    }
    if (marqueur === 0xd9 || marqueur === 0xda || i + 4 > o.length) return null; // end or scan before any frame
    const longueur = be16(o, i + 2);
    if (longueur < 2) return null;
    const debutTrame = marqueur >= 0xc0 && marqueur <= 0xcf && marqueur !== 0xc4 && marqueur !== 0xc8 && marqueur !== 0xcc;
    if (debutTrame) {
      if (longueur < 7 || i + 9 > o.length) return null;
      return { largeur: be16(o, i + 7), hauteur: be16(o, i + 5) };
    }
    i += 2 + longueur;
  }
  return null;
}

/** WebP: the canvas size of an extended file (VP8X), else the size of its lossy (VP8) or lossless (VP8L) frame. */
function dimensionsWebp(o: Uint8Array): Dimensions | null {
  if (o.length < 30) return null;
  if (ascii(o, 12, "VP8X")) return { largeur: le24(o, 24) + 1, hauteur: le24(o, 27) + 1 };
  if (ascii(o, 12, "VP8 ")) {
    if (o[23] !== 0x9d || o[24] !== 0x01 || o[25] !== 0x2a) return null;
    return { largeur: le16(o, 26) & 0x3fff, hauteur: le16(o, 28) & 0x3fff };
  }
  if (ascii(o, 12, "VP8L")) {
    if (o[20] !== 0x2f) return null;
    const bits = (o[21] | (o[22] << 8) | (o[23] << 16) | (o[24] << 24)) >>> 0;
    return { largeur: (bits & 0x3fff) + 1, hauteur: ((bits >>> 14) & 0x3fff) + 1 };
  }
  return null;
}

/** The size announced by the file's header, read without decoding; null when it cannot be read. */
export function dimensionsEntete(octets: Uint8Array, type: TypeImage): Dimensions | null {
  const d = type === "image/png" ? dimensionsPng(octets) : type === "image/jpeg" ? dimensionsJpeg(octets) : dimensionsWebp(octets);
  return d && d.largeur > 0 && d.hauteur > 0 ? d : null;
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

/**
 * The data URL to store for a chosen file: the image drawn again on a canvas, with its orientation
 * applied and nothing of the file but its pixels. Rejects with "Impossible de charger ce fichier
 * image." when the file is over 20 MB (it is not even read), is not a PNG, JPEG or WebP image, has
 * a header that announces no size or more than 40 megapixels (it is not decoded), or does not decode.
 */
export async function preparerImage(fichier: Blob, decoder: DecodeurImage = decodeurNavigateur): Promise<string> {
  let image: ImageDecodee | null = null;
  try {
    if (!(fichier.size <= TAILLE_MAX_IMAGE)) throw new Error("taille");
    const octets = new Uint8Array(await fichier.arrayBuffer());
    const type = typeImage(octets);
    if (!type) throw new Error("signature");
    const entete = dimensionsEntete(octets, type);
    if (!entete || entete.largeur * entete.hauteur > PIXELS_MAX_IMAGE) throw new Error("dimensions annoncées");
    image = await decoder(new Blob([octets], { type }));
    if (!(image.largeur > 0 && image.hauteur > 0)) throw new Error("dimensions");
    const taille = tailleReduite(image.largeur, image.hauteur) ?? { largeur: image.largeur, hauteur: image.hauteur };
    const sortie = await image.encoder(taille.largeur, taille.hauteur, type, QUALITE_IMAGE);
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
  // The orientation recorded by a camera is applied here: the redrawn pixels stand upright.
  const bitmap = await createImageBitmap(fichier, { imageOrientation: "from-image" });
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
