// The PDF description of a document: a declarative page description for the PDF writer. Pure: no
// writer is loaded here. The band, header, rule, title, signature and footer pieces are exported
// for the other documents of the application (certificates, chart pages).
import type { Column, Content, ContentTable, CustomTableLayout, TableCell, TDocumentDefinitions } from "pdfmake/interfaces";
import type { Structure } from "../../socle/registres/structure";
import { PADDINGS, type AlignementH, type AlignementV, type CellStyle, type Densite } from "../modele/disposition";
import type { DocumentModel } from "../modele/document";
import { GEOMETRIES, LIBELLE_FORMAT, type Orientation } from "../modele/orientation";

export const COULEURS_PDF = {
  texte: "#111318",
  accent: "#1D3F91",
  or: "#E8A808",
  mentions: "#334155",
  zebre: "#F8FAFC",
  filetFort: "#64748B",
  filet: "#94A3B8",
  signature: "#475569",
  discret: "#5A6070",
  note: "#64748B",
} as const;

export const MARGES_PAGE_PDF: [number, number, number, number] = [28, 28, 28, 42];

/** Only PNG and JPEG data can be embedded; any other image is left out. */
export function imagePdf(dataUrl: string | undefined): string | undefined {
  return typeof dataUrl === "string" && /^data:image\/(png|jpe?g);base64,/i.test(dataUrl) ? dataUrl : undefined;
}

/** Page, margins, fonts, title style and the numbered footer of every document. */
export function basePdf(orientation: Orientation): Omit<TDocumentDefinitions, "content"> {
  const g = GEOMETRIES[orientation];
  return {
    pageSize: "A4",
    pageOrientation: orientation,
    pageMargins: MARGES_PAGE_PDF,
    defaultStyle: { font: "Roboto", fontSize: g.taillePolicePt, color: COULEURS_PDF.texte },
    styles: { titre: { fontSize: 13.5, bold: true, color: COULEURS_PDF.texte } },
    footer: piedDePagePdf(orientation),
  };
}

/** "A4 Portrait · Page n sur total", right-aligned. */
export function piedDePagePdf(orientation: Orientation): (page: number, total: number) => Content {
  return (page, total) => ({
    columns: [
      { width: "*", text: "" },
      { width: "auto", text: `${LIBELLE_FORMAT[orientation]} · Page ${page} sur ${total}`, fontSize: 7.5, color: COULEURS_PDF.discret, alignment: "right" },
    ],
    margin: [28, 8, 28, 16],
  });
}

/** Two filled strips, accent on 74 % of the usable width and gold on the rest. */
export function bandeauPdf(orientation: Orientation): Content {
  const largeur = GEOMETRIES[orientation].largeurUtilePt;
  const premiere = Math.round(largeur * 0.74);
  return {
    canvas: [
      { type: "rect", x: 0, y: 0, w: premiere, h: 5, color: COULEURS_PDF.accent },
      { type: "rect", x: premiere, y: 0, w: largeur - premiere, h: 5, color: COULEURS_PDF.or },
    ],
    margin: [0, 0, 0, 10],
  };
}

function lignesNonVides(texte: string): string[] {
  return texte.split(/\r?\n/).filter((l) => l.trim() !== "");
}

/** Organisation block, logo and the right-hand notes with the reference and the date. */
export function entetePdf(structure: Structure, dateDocument: string, reference?: string): Content {
  const logo = structure.afficherLogo ? imagePdf(structure.logoDataUrl) : undefined;
  const droite = [...lignesNonVides(structure.mentionsDroite ?? "")];
  if (reference && reference.trim() !== "") droite.push(`Réf. : ${reference}`);
  droite.push(`Date : ${dateDocument}`);
  const centre: Column = logo ? { width: 108, image: logo, fit: [96, 54], alignment: "center" } : { width: 108, text: "" };
  return {
    columns: [
      {
        width: "*",
        text: [structure.nomOrganisme, ...(structure.niveaux ?? [])].join("\n"),
        fontSize: 9.5,
        bold: true,
        color: COULEURS_PDF.accent,
        alignment: "left",
      },
      centre,
      { width: "*", text: droite.join("\n"), fontSize: 8.5, color: COULEURS_PDF.mentions, alignment: "right" },
    ],
    columnGap: 10,
    margin: [0, 0, 0, 10],
  };
}

/** Accent rule 1.5 thick and a gold rule 0.8 thick three points lower. */
export function doubleFiletPdf(orientation: Orientation): Content {
  const largeur = GEOMETRIES[orientation].largeurUtilePt;
  return {
    canvas: [
      { type: "line", x1: 0, y1: 0, x2: largeur, y2: 0, lineWidth: 1.5, lineColor: COULEURS_PDF.accent },
      { type: "line", x1: 0, y1: 3, x2: largeur, y2: 3, lineWidth: 0.8, lineColor: COULEURS_PDF.or },
    ],
    margin: [0, 0, 0, 14],
  };
}

export function majuscules(texte: string): string {
  return texte.toLocaleUpperCase("fr-FR");
}

/** The child the document is about, under the organisation header. */
export function ligneEnfantPdf(texte: string): Content {
  return { text: texte, fontSize: 9.5, bold: true, color: COULEURS_PDF.mentions, margin: [0, -6, 0, 10] };
}

export function titrePdf(titre: string): Content {
  return { text: majuscules(titre), style: "titre", alignment: "center", margin: [0, 0, 0, 12] };
}

/** Place and date, the signatory's function, the imported images or a blank zone, and the name. */
export function blocSignaturePdf(structure: Structure, dateDocument: string): Content {
  const ville = structure.villeSignature?.trim() ? structure.villeSignature : "________";
  const signature = structure.apposerSignature ? imagePdf(structure.signatureDataUrl) : undefined;
  const cachet = structure.apposerCachet ? imagePdf(structure.cachetDataUrl) : undefined;
  const pile: Content[] = [
    { text: `Fait à ${ville}, le ${dateDocument}`, fontSize: 8.5, color: COULEURS_PDF.signature },
    { text: structure.signataireFonction?.trim() ? structure.signataireFonction : "Le Responsable", bold: true, fontSize: 10 },
  ];
  if (signature || cachet) {
    const images: Column[] = [];
    if (signature) images.push({ width: "auto", stack: [{ image: signature, fit: [105, 64] }] });
    if (cachet) images.push({ width: "auto", stack: [{ image: cachet, fit: [72, 72] }] });
    pile.push({ columns: [{ width: "*", text: "" }, ...images, { width: "*", text: "" }], columnGap: 8, margin: [0, 4, 0, 2] });
    pile.push({ text: "Signature importée", fontSize: 7, italics: true, color: COULEURS_PDF.note });
  } else {
    pile.push({ text: "Signature et cachet", fontSize: 8, color: COULEURS_PDF.discret, margin: [0, 18, 0, 32] });
  }
  const nom = [structure.signataireTitre, structure.signataireNom].map((t) => (t ?? "").trim()).filter(Boolean).join(" ");
  if ((structure.signataireNom ?? "").trim() !== "") pile.push({ text: nom, bold: true, fontSize: 10, color: COULEURS_PDF.accent });
  return {
    columns: [
      { width: "*", text: "" },
      { width: 240, stack: pile, alignment: "center" },
    ],
    margin: [0, 22, 0, 0],
    unbreakable: true,
  };
}

/** Font size of every table cell, from the orientation and the number of columns. */
export function taillePoliceTableau(orientation: Orientation, nbColonnes: number): number {
  const n = Math.max(1, nbColonnes);
  return orientation === "landscape" ? (n >= 8 ? 8 : 8.5) : n >= 6 ? 8.2 : 9;
}

/** Extra cell margin (left, top, right, bottom) that places the text vertically. */
export function margeVerticale(v: AlignementV | undefined, pad: Densite | undefined): [number, number, number, number] {
  const f = pad === "confort" ? 4 : pad === "compact" ? 1.5 : 2.5;
  if (v === "top") return [0, 0, 0, 2 * f];
  if (v === "bottom") return [0, 2 * f, 0, 0];
  if (v === "middle" || v === undefined) return pad === "confort" ? [0, f, 0, f] : [0, 0, 0, 0];
  return [0, 0, 0, 0];
}

/** Rules, zebra rows and paddings of a table of `colonnes` columns and `lignes` rows (header included). */
export function dispositionTableauPdf(orientation: Orientation, densite: Densite, colonnes: number, lignes: number): CustomTableLayout {
  const p = PADDINGS[densite] ?? PADDINGS.normal;
  const horizontal = orientation === "landscape" ? p.pdfH : Math.max(3.5, p.pdfH - 0.5);
  // The writer asks for every segment of every rule: the answers are worked out once.
  const epaisseurH = (i: number) => (i === 0 || i === 1 || i === lignes ? 0.9 : 0.65);
  const couleurH = (i: number) => (i === 0 || i === lignes ? COULEURS_PDF.filetFort : COULEURS_PDF.filet);
  const exterieurV = (i: number) => i === 0 || i === colonnes;
  return {
    hLineWidth: epaisseurH,
    vLineWidth: (i) => (exterieurV(i) ? 0.9 : 0.65),
    hLineColor: couleurH,
    vLineColor: (i) => (exterieurV(i) ? COULEURS_PDF.filetFort : COULEURS_PDF.filet),
    paddingLeft: () => horizontal,
    paddingRight: () => horizontal,
    paddingTop: () => p.pdfV,
    paddingBottom: () => p.pdfV,
    fillColor: (ligne) => (ligne > 0 && ligne % 2 === 0 ? COULEURS_PDF.zebre : null),
  };
}

/**
 * A cell with its horizontal alignment and vertical margin. Left alignment and a zero margin are
 * the writer's defaults and are left out: a long statement then renders markedly faster.
 */
function celluleTexte<T extends { text: string }>(
  cellule: T,
  style: CellStyle | undefined,
  repli: AlignementH | undefined,
  densite: Densite,
): T & { alignment?: AlignementH; margin?: [number, number, number, number] } {
  const resultat: T & { alignment?: AlignementH; margin?: [number, number, number, number] } = cellule;
  const h = style?.h ?? repli ?? "left";
  if (h !== "left") resultat.alignment = h;
  const marge = margeVerticale(style?.v, style?.pad ?? densite);
  if (marge.some((m) => m !== 0)) resultat.margin = marge;
  return resultat;
}

/** The document table: a repeated header row, rows never split across pages. */
export function tableauPdf(modele: DocumentModel): ContentTable {
  const n = modele.entetes.length;
  const densite = modele.densiteTableau ?? "normal";
  const entetes: TableCell[] = modele.entetes.map((texte, j) => {
    const style = modele.alignementsEntetes?.[j];
    return celluleTexte({ text: texte, bold: true, color: "#FFFFFF", fillColor: COULEURS_PDF.accent }, style, modele.alignements?.[j], densite);
  });
  const corps: TableCell[][] = modele.lignes.map((ligne, i) =>
    Array.from({ length: n }, (_, j) => {
      return celluleTexte({ text: ligne[j] ?? "" }, modele.alignementsCellules?.[i]?.[j], modele.alignements?.[j], densite);
    }),
  );
  const largeurs = modele.largeursColonnes && modele.largeursColonnes.length === n ? modele.largeursColonnes : Array.from({ length: n }, () => "*");
  return {
    table: { headerRows: 1, dontBreakRows: true, widths: largeurs, body: [entetes, ...corps] },
    layout: dispositionTableauPdf(modele.orientation, densite, n, modele.lignes.length + 1),
    fontSize: taillePoliceTableau(modele.orientation, n),
  };
}

/** The whole PDF description of a document. */
export function descriptionPdf(modele: DocumentModel): TDocumentDefinitions {
  const orientation: Orientation = modele.orientation === "landscape" ? "landscape" : "portrait";
  const m = { ...modele, orientation };
  const content: Content[] = [
    bandeauPdf(orientation),
    entetePdf(m.structure, m.dateDocument, m.reference),
    doubleFiletPdf(orientation),
  ];
  if (m.enfant) content.push(ligneEnfantPdf(m.enfant));
  content.push(titrePdf(m.titre));
  if (m.entetes.length > 0) content.push(tableauPdf(m));
  if (m.signable) content.push(blocSignaturePdf(m.structure, m.dateDocument));
  return { ...basePdf(orientation), info: { title: m.titre, creator: m.structure.nomOrganisme }, content };
}

/** The Roboto faces present in the font files; a missing medium or italic face falls back to regular. */
export function policesRoboto(fichiers: readonly string[]): { normal: string; bold: string; italics: string; bolditalics: string } {
  const present = (nom: string) => fichiers.includes(nom);
  const normal = "Roboto-Regular.ttf";
  const choisir = (nom: string) => (present(nom) ? nom : normal);
  return {
    normal,
    bold: choisir("Roboto-Medium.ttf"),
    italics: choisir("Roboto-Italic.ttf"),
    bolditalics: choisir("Roboto-MediumItalic.ttf"),
  };
}
