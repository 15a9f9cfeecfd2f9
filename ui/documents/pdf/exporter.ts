// Rendering a document to a PDF file and saving it through the file saver.
import type { TDocumentDefinitions } from "pdfmake/interfaces";
import { enregistrerFichier } from "../../engine/commun/enregistrer-fichier";
import { chargerPdfMake } from "./pdfmake-chargeur";
import type { DocumentModel } from "../modele/document";
import { descriptionPdf } from "./description";
import { structurePourPdf } from "./images-pdf";

export interface ResultatPdf {
  ok: boolean;
  chemin?: string;
  message?: string;
  description?: TDocumentDefinitions;
  /** Text of an error raised while rendering. */
  erreur?: string;
}

export function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** The Base-64 PDF of a description, rendered by the lazily loaded writer. */
export async function rendreBase64(description: TDocumentDefinitions): Promise<string> {
  const moteur = await chargerPdfMake();
  return moteur.createPdf(description).getBase64();
}

export function avecExtensionPdf(nom: string): string {
  return /\.pdf$/i.test(nom) ? nom : `${nom}.pdf`;
}

/** Renders any PDF description and saves it; never throws. */
export async function exporterDescriptionPdf(description: TDocumentDefinitions, nomFichier: string, ouvrirApres = true): Promise<ResultatPdf> {
  let base64: string;
  try {
    base64 = await rendreBase64(description);
  } catch (e) {
    return { ok: false, description, erreur: texteErreur(e) };
  }
  const r = await enregistrerFichier({ nomFichier: avecExtensionPdf(nomFichier), typeMedia: "application/pdf", contenuBase64: base64, ouvrirApres });
  return { ok: r.ok, chemin: r.chemin, message: r.message, description };
}

/**
 * Export a PDF: the document's description, rendered and saved under the name (".pdf" added when
 * missing). Images the writer cannot embed as they are stored are redrawn as PNG first.
 */
export async function exporterPdf(modele: DocumentModel, nomFichier: string, ouvrirApres = true): Promise<ResultatPdf> {
  let description: TDocumentDefinitions;
  try {
    description = descriptionPdf({ ...modele, structure: await structurePourPdf(modele.structure) });
  } catch (e) {
    return { ok: false, erreur: texteErreur(e) };
  }
  return exporterDescriptionPdf(description, nomFichier, ouvrirApres);
}
