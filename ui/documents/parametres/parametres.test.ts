import { describe, expect, it, vi } from "vitest";
import { formaterMontant } from "../../engine/commun/formats";
import { structureParDefaut } from "../../engine/registres/structure";
import { MESSAGE_IMAGE_ILLISIBLE, preparerImage, tailleReduite, typeImage, type DecodeurImage, type TypeImage } from "./image";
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

// Minimal files with the right signatures: the decoder is injected, so only the first bytes matter.
const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13];
const JPEG = [0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46];
const WEBP = [...Buffer.from("RIFF"), 26, 0, 0, 0, ...Buffer.from("WEBPVP8 ")];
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
  ])("keeps a small %s byte for byte, typed by its content", async (_, octets, type) => {
    const d = decodeur(640, 480);
    // Declared type and name play no part.
    const url = await preparerImage(fichier(octets, "application/octet-stream"), d.decoder);
    expect(url).toBe(`data:${type};base64,${Buffer.from(octets).toString("base64")}`);
    expect(d.encoder).not.toHaveBeenCalled();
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
