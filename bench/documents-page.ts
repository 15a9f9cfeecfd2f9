// Page side of the document benchmark: runs in a real browser. The first PDF request loads the
// PDF writer and its fonts (two lazily fetched chunks); then a 500-row statement is rendered
// with the full document description and, in the same run, the same cells as a plain table.
import { CATALOGUE, type Valeurs } from "../ui/socle/registres/catalogue";
import { structureParDefaut } from "../ui/socle/registres/structure";
import { dispositionParDefaut } from "../ui/documents/modele/disposition";
import { construireListe, titreEtat } from "../ui/documents/modele/document";
import { descriptionPdf } from "../ui/documents/pdf/description";
import { rendreBase64 } from "../ui/documents/pdf/exporter";
import { chargerPdfMake } from "../ui/documents/pdf/pdfmake-chargeur";
import type { TDocumentDefinitions } from "pdfmake/interfaces";

interface Options {
  lignes: number;
}

function depenses(n: number): Valeurs[] {
  const m = CATALOGUE[4];
  const categories = m.champs.find((c) => c.cle === "type_operation")?.options ?? [""];
  return Array.from({ length: n }, (_, i) => ({
    id: `dep-${i}`,
    numero_piece: `CAI-2026-${String(i + 1).padStart(4, "0")}`,
    date_operation: `${String((i % 28) + 1).padStart(2, "0")}/11/2026`,
    type_operation: categories[i % categories.length],
    libelle_operation: i % 7 === 0 ? "Lait infantile 2e âge, boîte de 800 g et biberon anti-coliques" : "Couches taille 3",
    montant: 1500 * (i + 1),
    mode_paiement: "MTN Mobile Money",
    reference_suivi: "Pharmacie du Plateau",
    statut: "Payée",
  }));
}

async function chrono(f: () => Promise<unknown>): Promise<number> {
  const t0 = performance.now();
  await f();
  return performance.now() - t0;
}

function pages(base64: string): number {
  return (atob(base64).match(/\/Type\s*\/Page[^s]/g) ?? []).length;
}

let modele: ReturnType<typeof construireListe> | null = null;
let simple: TDocumentDefinitions | null = null;
let simpleGras: TDocumentDefinitions | null = null;

(globalThis as Record<string, unknown>).benchDocuments = {
  /** The first PDF request's lazy load, then the statement and the plain table of its cells. */
  async preparer(o: Options) {
    const chargement = await chrono(() => chargerPdfMake());
    modele = construireListe(CATALOGUE[4], depenses(o.lignes), structureParDefaut(), "landscape", dispositionParDefaut(), titreEtat(CATALOGUE[4]));
    simple = {
      pageSize: "A4",
      pageOrientation: "landscape",
      content: [{ table: { headerRows: 1, body: [modele.entetes, ...modele.lignes] } }],
    };
    // The same plain table with a bold header row: a second font face to embed.
    simpleGras = {
      ...simple,
      content: [{ table: { headerRows: 1, body: [modele.entetes.map((text) => ({ text, bold: true })), ...modele.lignes] } }],
    };
    await rendreBase64(simpleGras);
    // one warm-up run of each
    const pagesDocument = pages(await rendreBase64(descriptionPdf(modele)));
    const pagesTableau = pages(await rendreBase64(simple));
    return { chargement, pagesDocument, pagesTableau };
  },
  /** The statement with its full description (built here too, as an export does). */
  document: () => chrono(() => rendreBase64(descriptionPdf(modele!))),
  tableau: () => chrono(() => rendreBase64(simple!)),
  tableauGras: () => chrono(() => rendreBase64(simpleGras!)),
};
