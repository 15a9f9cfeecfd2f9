// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { structureParDefaut, type Structure } from "../../socle/registres/structure";
import { blocSignaturePdf, entetePdf } from "./description";
import { oublierRedessins, structurePourPdf, tailleRedessin, type RedessinPng } from "./images-pdf";

const PNG = "data:image/png;base64,iVBORw0KGgo=";
const JPEG = "data:image/jpeg;base64,/9j/4AAQ";
const WEBP_LOGO = "data:image/webp;base64,UklGRiQAAABXRUJQlogo";
const WEBP_SIGNATURE = "data:image/webp;base64,UklGRiQAAABXRUJQsign";
const WEBP_CACHET = "data:image/webp;base64,UklGRiQAAABXRUJQcach";

afterEach(() => oublierRedessins());

/** A decoder that answers a distinct PNG per image and counts its calls. */
function decodeur(): RedessinPng & { appels: string[] } {
  const appels: string[] = [];
  const f = (async (url: string) => {
    appels.push(url);
    return `data:image/png;base64,${Buffer.from(url.slice(-4)).toString("base64")}`;
  }) as RedessinPng & { appels: string[] };
  f.appels = appels;
  return f;
}

const webp = (cases: Partial<Structure> = {}): Structure => ({
  ...structureParDefaut(),
  afficherLogo: true,
  apposerSignature: true,
  apposerCachet: true,
  logoDataUrl: WEBP_LOGO,
  signatureDataUrl: WEBP_SIGNATURE,
  cachetDataUrl: WEBP_CACHET,
  ...cases,
});

describe("images redrawn for the PDF writer", () => {
  it("a WebP logo, signature and stamp reach the header and the signature block as PNG", async () => {
    const s = await structurePourPdf(webp(), decodeur());
    for (const cle of ["logoDataUrl", "signatureDataUrl", "cachetDataUrl"] as const) expect(s[cle]).toMatch(/^data:image\/png;base64,/);
    expect(JSON.stringify(entetePdf(s, "01/12/2026"))).toContain(s.logoDataUrl);
    const bloc = JSON.stringify(blocSignaturePdf(s, "01/12/2026"));
    expect(bloc).toContain(s.signatureDataUrl);
    expect(bloc).toContain(s.cachetDataUrl);
    expect(bloc).toContain("Signature importée");
    expect(bloc).not.toContain("Signature et cachet");
  });

  it("redraws only the images a document draws, and leaves PNG and JPEG as they are", async () => {
    const d = decodeur();
    const origine = webp({ afficherLogo: false, apposerSignature: true, signatureDataUrl: PNG, cachetDataUrl: JPEG });
    expect(await structurePourPdf(origine, d)).toBe(origine);
    expect(d.appels).toEqual([]);
    const cachetSeul = await structurePourPdf(webp({ afficherLogo: false, apposerSignature: false }), d);
    expect(d.appels).toEqual([WEBP_CACHET]);
    expect(cachetSeul.logoDataUrl).toBe(WEBP_LOGO);
    expect(cachetSeul.signatureDataUrl).toBe(WEBP_SIGNATURE);
  });

  it("redraws one image once for every document of the page", async () => {
    const d = decodeur();
    const a = await structurePourPdf(webp(), d);
    const b = await structurePourPdf(webp({ nomOrganisme: "Autre" }), d);
    expect(d.appels).toHaveLength(3);
    expect(b.cachetDataUrl).toBe(a.cachetDataUrl);
  });

  it("an image the page cannot decode is left out of the PDF, not an error", async () => {
    const echec: RedessinPng = vi.fn(async (url: string) => {
      if (url === WEBP_CACHET) throw new Error("image illisible");
      return undefined;
    });
    const s = await structurePourPdf(webp(), echec);
    expect(JSON.stringify(entetePdf(s, "x"))).not.toContain("image");
    expect(JSON.stringify(blocSignaturePdf(s, "x"))).toContain("Signature et cachet");
  });

  it.each([
    [300, 200, { largeur: 300, hauteur: 200 }],
    [4800, 1200, { largeur: 1200, hauteur: 300 }],
    [1000, 3000, { largeur: 400, hauteur: 1200 }],
    [0, 100, null],
    [Number.NaN, 100, null],
  ])("a %s × %s image is redrawn at %j", (l, h, attendu) => {
    expect(tailleRedessin(l, h)).toEqual(attendu);
  });
});
