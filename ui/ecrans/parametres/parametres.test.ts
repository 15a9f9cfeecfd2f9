import { describe, expect, it, vi } from "vitest";
import { formaterMontant } from "../../socle/commun/formats";
import { structureParDefaut } from "../../socle/registres/structure";
import { MESSAGE_IMAGE_ILLISIBLE, dimensionsEntete, preparerImage, tailleReduite, typeImage, type DecodeurImage, type TypeImage } from "./image";
import { champsDepuisStructure, choisirPays, libellePays, retourManuscrit, structureDepuisChamps, PAYS } from "./parametres";

describe("country choice", () => {
  it.each([
    ["CD", "CD", "CDF", "République démocratique du Congo\nDevise : CDF (CDF)"],
    ["CM", "CM", "FCFA", "Cameroun\nDevise : FCFA (XAF)"],
    ["SN", "SN", "FCFA", "Sénégal\nDevise : FCFA (XOF)"],
    ["XX", "CG", "FCFA", "République du Congo\nDevise : FCFA (XAF)"],
  ])("%s sets the code, the currency label and the header notes at once", (code, attenduCode, devise, mentions) => {
    const champs = { ...champsDepuisStructure(structureParDefaut()), mentionsDroite: "texte libre", nomOrganisme: "Famille Ilunga" };
    const suite = choisirPays(champs, code);
    expect(suite).toEqual({ ...champs, paysCode: attenduCode, devise, mentionsDroite: mentions });
  });

  it("after choosing RDC and saving, amounts are followed by CDF", () => {
    const s = structureDepuisChamps(structureParDefaut(), choisirPays(champsDepuisStructure(structureParDefaut()), "CD"));
    expect(formaterMontant(25000, s.devise)).toBe("25 000 CDF");
  });

  it("lists the thirteen countries as name (dialling code — currency)", () => {
    expect(PAYS.map(libellePays)[0]).toBe("Cameroun (+237 — FCFA)");
    expect(PAYS.map(libellePays).at(-1)).toBe("République démocratique du Congo (+243 — CDF)");
    expect(PAYS).toHaveLength(13);
  });

  it("keeps images and flags from the identity in use and trims one-line texts", () => {
    const actuelle = { ...structureParDefaut(), logoDataUrl: "data:image/png;base64,AA==", afficherLogo: true, niveaux: ["Service"] };
    const champs = { ...champsDepuisStructure(actuelle), nomOrganisme: "  Famille Ngoma ", signataireNom: " Awa ", mentionsDroite: " ligne 1\nligne 2 " };
    expect(structureDepuisChamps(actuelle, champs)).toEqual({
      ...actuelle,
      nomOrganisme: "Famille Ngoma",
      signataireNom: "Awa",
      mentionsDroite: " ligne 1\nligne 2 ",
    });
    expect(retourManuscrit({ ...actuelle, signatureDataUrl: "data:image/png;base64,BB==", apposerSignature: true, apposerCachet: true })).toMatchObject({
      apposerSignature: false,
      apposerCachet: false,
      signatureDataUrl: "data:image/png;base64,BB==",
      afficherLogo: true,
    });
  });
});

// Headers only, crafted byte by byte: the decoder is injected, so the signature and the size the
// header announces are all that is read.
const u16be = (n: number) => [(n >> 8) & 255, n & 255];
const u32be = (n: number) => [(n >>> 24) & 255, (n >> 16) & 255, (n >> 8) & 255, n & 255];
const u16le = (n: number) => [n & 255, (n >> 8) & 255];
const u24le = (n: number) => [n & 255, (n >> 8) & 255, (n >> 16) & 255];
const ascii = (t: string) => [...Buffer.from(t, "latin1")];
const png = (l: number, h: number) => [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, ...ascii("IHDR"), ...u32be(l), ...u32be(h), 8, 2, 0, 0, 0];
/** A JPEG with an APP0 and an EXIF APP1 segment (GPS text inside) before its frame header. */
const jpeg = (l: number, h: number, sof = 0xc0) => [
  0xff, 0xd8,
  0xff, 0xe0, ...u16be(16), ...ascii("JFIF\0"), 1, 1, 0, 0, 1, 0, 1, 0, 0,
  0xff, 0xe1, ...u16be(2 + 22), ...ascii("Exif\0\0GPS 4.26S 15.2E"),
  0xff, 0xff, // a fill byte
  0xff, sof, ...u16be(17), 8, ...u16be(h), ...u16be(l), 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1,
  0xff, 0xda, 0, 8,
];
const riff = (corps: number[]) => [...ascii("RIFF"), ...u24le(corps.length + 4), 0, ...ascii("WEBP"), ...corps];
const webpVp8 = (l: number, h: number) => riff([...ascii("VP8 "), ...u24le(10), 0, 0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a, ...u16le(l), ...u16le(h), 0, 0]);
const webpVp8l = (l: number, h: number) => {
  const bits = ((l - 1) | ((h - 1) << 14)) >>> 0;
  return riff([...ascii("VP8L"), ...u24le(5), 0, 0x2f, bits & 255, (bits >> 8) & 255, (bits >> 16) & 255, (bits >>> 24) & 255, 0, 0, 0, 0, 0]);
};
const webpVp8x = (l: number, h: number) => riff([...ascii("VP8X"), ...u24le(10), 0, 0x10, 0, 0, 0, ...u24le(l - 1), ...u24le(h - 1), 0, 0]);
const PNG = png(640, 480);
const JPEG = jpeg(640, 480);
const WEBP = webpVp8(640, 480);
const fichier = (octets: number[], type = "") => new Blob([new Uint8Array(octets)], { type });

function decodeur(largeur: number, hauteur: number) {
  const encoder = vi.fn(async (l: number, h: number, type: TypeImage) => `data:${type};base64,${Buffer.from(`${l}x${h}`).toString("base64")}`);
  const liberer = vi.fn();
  const decoder: DecodeurImage = vi.fn(async () => ({ largeur, hauteur, encoder, liberer }));
  return { decoder, encoder, liberer };
}

describe("image import", () => {
  it.each([
    ["PNG", PNG, "image/png"],
    ["JPEG", JPEG, "image/jpeg"],
    ["WebP", WEBP, "image/webp"],
    ["text", [...Buffer.from("bonjour, je ne suis pas une image")], null],
    ["GIF", [...Buffer.from("GIF89a....")], null],
    ["RIFF that is not WebP", [...Buffer.from("RIFF"), 0, 0, 0, 0, ...Buffer.from("WAVEfmt ")], null],
    ["empty", [], null],
  ])("recognises %s by its first bytes", (_, octets, attendu) => {
    expect(typeImage(new Uint8Array(octets))).toBe(attendu);
  });

  it.each<[string, number[], TypeImage, { largeur: number; hauteur: number } | null]>([
    ["PNG", png(4000, 3000), "image/png", { largeur: 4000, hauteur: 3000 }],
    ["PNG without IHDR first", [...png(10, 10).slice(0, 12), ...ascii("gAMA"), ...png(10, 10).slice(16)], "image/png", null],
    ["PNG cut in its header", png(10, 10).slice(0, 20), "image/png", null],
    ["PNG of 0 × 10", png(0, 10), "image/png", null],
    ["baseline JPEG after EXIF", jpeg(1024, 768), "image/jpeg", { largeur: 1024, hauteur: 768 }],
    ["progressive JPEG", jpeg(300, 200, 0xc2), "image/jpeg", { largeur: 300, hauteur: 200 }],
    ["JPEG without a frame before its scan", [0xff, 0xd8, 0xff, 0xda, 0, 8], "image/jpeg", null],
    ["JPEG with a broken segment", [0xff, 0xd8, 0xff, 0xe0, 0, 1], "image/jpeg", null],
    ["JPEG cut in its frame header", jpeg(10, 10).slice(0, 48), "image/jpeg", null],
    ["lossy WebP", webpVp8(640, 480), "image/webp", { largeur: 640, hauteur: 480 }],
    ["lossless WebP", webpVp8l(16383, 2), "image/webp", { largeur: 16383, hauteur: 2 }],
    ["extended WebP", webpVp8x(16777216, 3), "image/webp", { largeur: 16777216, hauteur: 3 }],
    ["lossy WebP without its start code", webpVp8(640, 480).map((o, i) => (i === 23 ? 0 : o)), "image/webp", null],
    ["WebP with an unknown chunk", riff([...ascii("VP9 "), ...new Array(20).fill(0)]), "image/webp", null],
  ])("reads the size of a %s from its header", (_, octets, type, attendu) => {
    expect(dimensionsEntete(new Uint8Array(octets), type)).toEqual(attendu);
  });

  it.each<[string, number[]]>([
    ["a PNG of 8 000 × 5 001 (just over 40 megapixels)", png(8000, 5001)],
    ["a PNG of 100 000 × 100 000", png(100_000, 100_000)],
    ["a JPEG of 65 535 × 65 535", jpeg(65535, 65535)],
    ["a lossless WebP of 16 384 × 16 384", webpVp8l(16384, 16384)],
    ["an extended WebP of 16 777 216 × 16 777 216", webpVp8x(16777216, 16777216)],
    ["a PNG whose header announces no size", png(0, 0)],
    ["a JPEG without a frame header", [0xff, 0xd8, 0xff, 0xda, 0, 8]],
  ])("refuses %s before decoding it", async (_, octets) => {
    const d = decodeur(100, 100);
    await expect(preparerImage(fichier(octets), d.decoder)).rejects.toThrow(MESSAGE_IMAGE_ILLISIBLE);
    expect(d.decoder).not.toHaveBeenCalled();
  });

  it("takes 40 megapixels exactly", async () => {
    const d = decodeur(8000, 5000);
    await expect(preparerImage(fichier(png(8000, 5000)), d.decoder)).resolves.toMatch(/^data:image\/png;base64,/);
  });

  it("refuses a file over 20 MB from its size alone, without reading it", async () => {
    const d = decodeur(100, 100);
    const gros = fichier(PNG);
    Object.defineProperty(gros, "size", { value: 20_000_001 });
    const lecture = vi.spyOn(gros, "arrayBuffer");
    await expect(preparerImage(gros, d.decoder)).rejects.toThrow(MESSAGE_IMAGE_ILLISIBLE);
    expect(lecture).not.toHaveBeenCalled();
    const octets = new Uint8Array(20_000_000);
    octets.set(PNG);
    const juste = new Blob([octets]);
    await expect(preparerImage(juste, d.decoder)).resolves.toMatch(/^data:image\/png;base64,/);
  });

  it.each([
    [1200, 800, null],
    [800, 1200, null],
    [4000, 3000, { largeur: 1200, hauteur: 900 }],
    [1000, 2400, { largeur: 500, hauteur: 1200 }],
    [1201, 1, { largeur: 1200, hauteur: 1 }],
    [3000, 3000, { largeur: 1200, hauteur: 1200 }],
  ])("%i × %i becomes %o", (l, h, attendu) => {
    expect(tailleReduite(l, h)).toEqual(attendu);
  });

  it.each([
    ["PNG", PNG, "image/png"],
    ["JPEG", JPEG, "image/jpeg"],
    ["WebP", WEBP, "image/webp"],
  ])("draws a small %s again at its own size, typed by its content: none of the file's bytes is kept", async (_, octets, type) => {
    const d = decodeur(640, 480);
    // Declared type and name play no part.
    const url = await preparerImage(fichier(octets, "application/octet-stream"), d.decoder);
    expect(d.encoder).toHaveBeenCalledWith(640, 480, type, 0.92);
    expect(url).toBe(`data:${type};base64,${Buffer.from("640x480").toString("base64")}`);
    expect(url).not.toContain(Buffer.from(octets).toString("base64").slice(0, 8));
    expect(d.liberer).toHaveBeenCalledOnce();
  });

  it.each([
    ["a 4000 × 3000 JPEG photo", JPEG, 4000, 3000, [1200, 900, "image/jpeg", 0.92]],
    ["a tall PNG (stays PNG)", PNG, 1000, 2400, [500, 1200, "image/png", 0.92]],
    ["a large WebP", WEBP, 2400, 1600, [1200, 800, "image/webp", 0.92]],
  ])("redraws %s at 1 200 px on its longer side, in its own type", async (_, octets, l, h, appel) => {
    const d = decodeur(l, h);
    const url = await preparerImage(fichier(octets), d.decoder);
    expect(d.encoder).toHaveBeenCalledWith(...appel);
    expect(url).toBe(`data:${appel[2]};base64,${Buffer.from(`${appel[0]}x${appel[1]}`).toString("base64")}`);
  });

  it("refuses a text file without decoding it, and an image the decoder cannot read", async () => {
    const d = decodeur(10, 10);
    await expect(preparerImage(fichier([...Buffer.from("nom;prenom\nAwa;Ngoma")], "image/png"), d.decoder)).rejects.toThrow(MESSAGE_IMAGE_ILLISIBLE);
    expect(d.decoder).not.toHaveBeenCalled();
    const casse: DecodeurImage = async () => {
      throw new Error("The source image could not be decoded.");
    };
    await expect(preparerImage(fichier(PNG), casse)).rejects.toThrow(MESSAGE_IMAGE_ILLISIBLE);
    await expect(preparerImage(fichier(PNG), decodeur(0, 0).decoder)).rejects.toThrow(MESSAGE_IMAGE_ILLISIBLE);
  });

  it("refuses a redrawing that did not give an image data URL", async () => {
    const d = decodeur(5000, 100);
    d.encoder.mockResolvedValueOnce("data:,");
    await expect(preparerImage(fichier(PNG), d.decoder)).rejects.toThrow(MESSAGE_IMAGE_ILLISIBLE);
    expect(d.liberer).toHaveBeenCalledOnce();
  });
});
