import { describe, expect, it } from "vitest";
import type { Content, ContentColumns, ContentStack, ContentTable, ContentText, CustomTableLayout, TableCell } from "pdfmake/interfaces";
import { structureParDefaut, type Structure } from "../../socle/registres/structure";
import type { DocumentModel } from "../modele/document";
import { blocSignaturePdf, descriptionPdf, entetePdf, margeVerticale, policesRoboto, taillePoliceTableau } from "./description";

const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

function modele(modif: Partial<DocumentModel> = {}): DocumentModel {
  return {
    titre: "État — Budget",
    dateDocument: "01/12/2026",
    structure: structureParDefaut(),
    entetes: ["A", "B", "C"],
    lignes: [
      ["1", "2", "3"],
      ["4", "5", "6"],
      ["7", "8", "9"],
    ],
    signable: true,
    orientation: "portrait",
    typeDocument: "liste",
    ...modif,
  };
}

function tableau(m: DocumentModel): ContentTable {
  return (descriptionPdf(m).content as Content[]).find((c) => typeof c === "object" && c !== null && "table" in c) as ContentTable;
}

// A table node as the writer hands it to the layout callbacks.
const noeud = (lignes: number, colonnes: number) => ({ table: { body: Array.from({ length: lignes }, () => Array(colonnes).fill("")), widths: Array(colonnes).fill("*") } }) as never;

describe("PDF description", () => {
  it("page, margins, default text, title style, band and rule", () => {
    for (const [orientation, utile, police] of [
      ["portrait", 539, 9],
      ["landscape", 786, 8.5],
    ] as const) {
      const d = descriptionPdf(modele({ orientation }));
      expect(d).toMatchObject({
        pageSize: "A4",
        pageOrientation: orientation,
        pageMargins: [28, 28, 28, 42],
        defaultStyle: { font: "Roboto", fontSize: police, color: "#111318" },
        styles: { titre: { fontSize: 13.5, bold: true, color: "#111318" } },
      });
      const [bande, , filet, titre] = d.content as Content[];
      const premiere = Math.round(utile * 0.74);
      expect(bande).toEqual({
        canvas: [
          { type: "rect", x: 0, y: 0, w: premiere, h: 5, color: "#1D3F91" },
          { type: "rect", x: premiere, y: 0, w: utile - premiere, h: 5, color: "#E8A808" },
        ],
        margin: [0, 0, 0, 10],
      });
      expect(filet).toEqual({
        canvas: [
          { type: "line", x1: 0, y1: 0, x2: utile, y2: 0, lineWidth: 1.5, lineColor: "#1D3F91" },
          { type: "line", x1: 0, y1: 3, x2: utile, y2: 3, lineWidth: 0.8, lineColor: "#E8A808" },
        ],
        margin: [0, 0, 0, 14],
      });
      expect(titre).toEqual({ text: "ÉTAT — BUDGET", style: "titre", alignment: "center", margin: [0, 0, 0, 12] });
    }
  });

  it("header: organisation lines, logo only when shown, notes with reference and date, empty lines dropped", () => {
    const s: Structure = { ...structureParDefaut(), nomOrganisme: "Nidora", niveaux: ["Antenne Sud"], mentionsDroite: "Ligne 1\n\n  \nLigne 2", logoDataUrl: PNG };
    const sans = entetePdf(s, "01/12/2026", "VAC-1") as ContentColumns;
    expect(sans.columnGap).toBe(10);
    expect(sans.margin).toEqual([0, 0, 0, 10]);
    expect(sans.columns[0]).toMatchObject({ width: "*", text: "Nidora\nAntenne Sud", fontSize: 9.5, bold: true, color: "#1D3F91", alignment: "left" });
    expect(sans.columns[1]).toEqual({ width: 108, text: "" });
    expect(sans.columns[2]).toMatchObject({ width: "*", text: "Ligne 1\nLigne 2\nRéf. : VAC-1\nDate : 01/12/2026", fontSize: 8.5, color: "#334155", alignment: "right" });
    const avec = entetePdf({ ...s, afficherLogo: true }, "01/12/2026") as ContentColumns;
    expect(avec.columns[1]).toEqual({ width: 108, image: PNG, fit: [96, 54], alignment: "center" });
    expect((avec.columns[2] as ContentText).text).toBe("Ligne 1\nLigne 2\nDate : 01/12/2026");
    // an image the writer cannot embed is left out
    const svg = entetePdf({ ...s, afficherLogo: true, logoDataUrl: "data:image/svg+xml;base64,PHN2Zz4=" }, "x") as ContentColumns;
    expect(svg.columns[1]).toEqual({ width: 108, text: "" });
  });

  it.each([
    ["landscape", 9, 8],
    ["landscape", 8, 8],
    ["landscape", 7, 8.5],
    ["portrait", 6, 8.2],
    ["portrait", 5, 9],
    ["portrait", 0, 9],
  ] as const)("font size %s with %i columns is %f", (orientation, n, taille) => {
    expect(taillePoliceTableau(orientation, n)).toBe(taille);
  });

  it.each([
    ["top", "normal", [0, 0, 0, 5]],
    ["bottom", "compact", [0, 3, 0, 0]],
    ["top", "confort", [0, 0, 0, 8]],
    ["middle", "confort", [0, 4, 0, 4]],
    ["middle", "normal", [0, 0, 0, 0]],
    ["middle", "compact", [0, 0, 0, 0]],
  ] as const)("vertical %s with %s padding adds margin %j", (v, pad, marge) => {
    expect(margeVerticale(v, pad)).toEqual(marge);
  });

  it("table: repeated header, unsplit rows, widths, header and body cells, alignments", () => {
    const m = modele({
      alignements: ["left", "center", "right"],
      alignementsEntetes: [
        { h: "center", v: "top", pad: "normal" },
        { h: "left", v: "middle", pad: "normal" },
        { h: "right", v: "middle", pad: "confort" },
      ],
      alignementsCellules: [[{ h: "right", v: "bottom", pad: "compact" }]],
    });
    const t = tableau(m);
    expect(t.table.headerRows).toBe(1);
    expect(t.table.dontBreakRows).toBe(true);
    expect(t.table.widths).toEqual(["*", "*", "*"]);
    expect(t.fontSize).toBe(9);
    const [entete, premiere, deuxieme] = t.table.body as TableCell[][];
    expect(entete[0]).toEqual({ text: "A", bold: true, color: "#FFFFFF", fillColor: "#1D3F91", alignment: "center", margin: [0, 0, 0, 5] });
    expect(entete[2]).toMatchObject({ alignment: "right", margin: [0, 4, 0, 4] });
    expect(premiere[0]).toEqual({ text: "1", alignment: "right", margin: [0, 3, 0, 0] });
    // without a cell style: the column alignment
    expect(premiere[1]).toMatchObject({ text: "2", alignment: "center" });
    expect(deuxieme[2]).toMatchObject({ text: "6", alignment: "right" });
    expect(tableau(modele({ largeursColonnes: ["20%", "30%", "50%"] })).table.widths).toEqual(["20%", "30%", "50%"]);
    expect(tableau(modele({ largeursColonnes: ["20%", "80%"] })).table.widths).toEqual(["*", "*", "*"]);
    // a short row is completed so that every row has one cell per header
    expect((tableau(modele({ lignes: [["seul"]] })).table.body as TableCell[][])[1]).toHaveLength(3);
  });

  it("rules, zebra rows and paddings", () => {
    const portrait = tableau(modele()).layout as CustomTableLayout;
    const n = noeud(4, 3);
    type Regle = (i: number, node: never) => unknown;
    const regle = (f: unknown) => f as Regle;
    expect([0, 1, 2, 3, 4].map((i) => regle(portrait.hLineWidth)(i, n))).toEqual([0.9, 0.9, 0.65, 0.65, 0.9]);
    expect([0, 1, 2, 3].map((i) => regle(portrait.vLineWidth)(i, n))).toEqual([0.9, 0.65, 0.65, 0.9]);
    expect([0, 1, 2, 4].map((i) => regle(portrait.hLineColor)(i, n))).toEqual(["#64748B", "#94A3B8", "#94A3B8", "#64748B"]);
    expect([0, 1, 3].map((i) => regle(portrait.vLineColor)(i, n))).toEqual(["#64748B", "#94A3B8", "#64748B"]);
    expect([0, 1, 2, 3, 4].map((i) => (portrait.fillColor as (i: number) => string | null)(i))).toEqual([null, null, "#F8FAFC", null, "#F8FAFC"]);
    const rembourrage = (l: CustomTableLayout) => [l.paddingLeft, l.paddingRight, l.paddingTop, l.paddingBottom].map((f) => (f as (i: number) => number)(0));
    expect(rembourrage(portrait)).toEqual([4.5, 4.5, 4.8, 4.8]);
    expect(rembourrage(tableau(modele({ orientation: "landscape" })).layout as CustomTableLayout)).toEqual([5, 5, 4.8, 4.8]);
    expect(rembourrage(tableau(modele({ densiteTableau: "compact" })).layout as CustomTableLayout)).toEqual([3.5, 3.5, 3, 3]);
    expect(rembourrage(tableau(modele({ densiteTableau: "confort", orientation: "landscape" })).layout as CustomTableLayout)).toEqual([7.5, 7.5, 7.2, 7.2]);
  });

  it("footer numbers every page", () => {
    const d = descriptionPdf(modele({ orientation: "landscape" }));
    const pied = (d.footer as (p: number, t: number) => ContentColumns)(2, 3);
    expect(pied.margin).toEqual([28, 8, 28, 16]);
    expect(pied.columns[1]).toMatchObject({ text: "A4 Paysage · Page 2 sur 3", fontSize: 7.5, color: "#5A6070", alignment: "right" });
  });

  it("signature block: blank zone, imported images, signatory's name; left out when not signable", () => {
    const pile = (s: Structure) => ((blocSignaturePdf(s, "01/12/2026") as ContentColumns).columns[1] as ContentStack).stack as ContentText[];
    const vide = pile({ ...structureParDefaut(), villeSignature: " ", signataireFonction: "" });
    expect(vide.map((c) => c.text)).toEqual(["Fait à ________, le 01/12/2026", "Le Responsable", "Signature et cachet"]);
    expect(vide[2]).toMatchObject({ fontSize: 8, color: "#5A6070", margin: [0, 18, 0, 32] });
    const images = pile({
      ...structureParDefaut(),
      apposerSignature: true,
      signatureDataUrl: PNG,
      apposerCachet: true,
      cachetDataUrl: PNG,
      signataireTitre: "Dr",
      signataireNom: "A. Mavoungou",
    });
    expect(JSON.stringify(images[2])).toContain('"fit":[105,64]');
    expect(JSON.stringify(images[2])).toContain('"fit":[72,72]');
    expect(images.slice(3)).toMatchObject([
      { text: "Signature importée", fontSize: 7, italics: true, color: "#64748B" },
      { text: "Dr A. Mavoungou", bold: true, fontSize: 10, color: "#1D3F91" },
    ]);
    // a stored image without its switch is not applied
    expect(pile({ ...structureParDefaut(), signatureDataUrl: PNG }).map((c) => c.text)).toContain("Signature et cachet");
    const bloc = blocSignaturePdf(structureParDefaut(), "x") as ContentColumns;
    expect(bloc).toMatchObject({ margin: [0, 22, 0, 0], unbreakable: true, columns: [{ width: "*" }, { width: 240, alignment: "center" }] });
    const contenus = (m: DocumentModel) => JSON.stringify(descriptionPdf(m).content);
    expect(contenus(modele({ signable: false }))).not.toContain("Signature et cachet");
    expect(contenus(modele())).toContain("Signature et cachet");
  });

  it("font faces fall back to regular when a face is missing", () => {
    expect(policesRoboto(["Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Italic.ttf", "Roboto-MediumItalic.ttf"])).toEqual({
      normal: "Roboto-Regular.ttf",
      bold: "Roboto-Medium.ttf",
      italics: "Roboto-Italic.ttf",
      bolditalics: "Roboto-MediumItalic.ttf",
    });
    expect(policesRoboto(["Roboto-Regular.ttf", "Roboto-Italic.ttf"])).toEqual({
      normal: "Roboto-Regular.ttf",
      bold: "Roboto-Regular.ttf",
      italics: "Roboto-Italic.ttf",
      bolditalics: "Roboto-Regular.ttf",
    });
  });
});
