// Rendering a document to a PDF file and saving it through the file saver.
import type { TDocumentDefinitions } from "pdfmake/interfaces";
import { enregistrerFichier, type ResultatEnregistrement } from "../../socle/commun/enregistrer-fichier";
import { chargerPdfMake } from "./pdfmake-chargeur";
import type { DocumentModel } from "../modele/document";
import { descriptionPdf } from "./description";
import { structurePourPdf } from "./images-pdf";
import { texteErreur } from "../../socle/commun/erreurs";

export interface ResultatPdf {
  ok: boolean;
  chemin?: string;
  message?: string;
  description?: TDocumentDefinitions;
  /** Text of an error raised while rendering. */
  erreur?: string;
}

/** The PDF writer's loader and the file saver, replaced in tests. */
export interface ServicesPdf {
  chargerPdfMake: typeof chargerPdfMake;
  enregistrerFichier: typeof enregistrerFichier;
}

/** The Base-64 PDF of a description, rendered by the lazily loaded writer. */
export async function rendreBase64(description: TDocumentDefinitions, charger: typeof chargerPdfMake = chargerPdfMake): Promise<string> {
  const moteur = await charger();
  return moteur.createPdf(description).getBase64();
}

/** Renders a description and hands the PDF to the file saver under that name; a rendering failure rejects. */
export async function rendreEtEnregistrerPdf(
  description: TDocumentDefinitions,
  nomFichier: string,
  ouvrirApres = true,
  services: Partial<ServicesPdf> = {},
): Promise<ResultatEnregistrement> {
  const contenuBase64 = await rendreBase64(description, services.chargerPdfMake);
  return (services.enregistrerFichier ?? enregistrerFichier)({ nomFichier, typeMedia: "application/pdf", contenuBase64, ouvrirApres });
}

export function avecExtensionPdf(nom: string): string {
  return /\.pdf$/i.test(nom) ? nom : `${nom}.pdf`;
}

/** Renders any PDF description and saves it; never throws. */
export async function exporterDescriptionPdf(description: TDocumentDefinitions, nomFichier: string, ouvrirApres = true): Promise<ResultatPdf> {
  let r: ResultatEnregistrement;
  try {
    // The file saver never throws: a failure here is the rendering's.
    r = await rendreEtEnregistrerPdf(description, avecExtensionPdf(nomFichier), ouvrirApres);
  } catch (e) {
    return { ok: false, description, erreur: texteErreur(e) };
  }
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
