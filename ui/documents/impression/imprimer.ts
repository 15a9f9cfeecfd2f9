// Printing: the print rendering is written into a hidden frame whose own print dialog is opened.
import { hotePresent, invoke } from "../../socle/commun/hote";
import type { DocumentModel } from "../modele/document";
import type { IssueAction } from "../modele/messages";
import { htmlImpression } from "./html";

export const DELAI_IMPRESSION_MS = 180;
export const DELAI_RETRAIT_CADRE_MS = 3000;
export const MESSAGE_IMPRESSION_ENVOYEE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_FENETRE_IMPRESSION = "Fenêtre d'impression ouverte.";
export const MESSAGE_IMPRESSION_ANNULEE = "Impression annulée.";

/**
 * In the desktop window a print() call returns once its dialog is closed, and the host knows how it
 * was closed: a cancel turns the message into "Impression annulée.". In a browser, or when the host
 * cannot tell, the message stays as it was.
 */
async function issueSelonHote(issue: IssueAction): Promise<IssueAction> {
  if (!hotePresent()) return issue;
  try {
    if ((await invoke("resultat_impression", {})) === "annulee") return { ok: false, message: MESSAGE_IMPRESSION_ANNULEE };
  } catch {
    /* an older host without the command */
  }
  return issue;
}

/**
 * Whether printed pages can carry their number and total in the page margin. Engines that know
 * margin boxes expose their rule type; elsewhere a counter would not be printed at all.
 */
export function numerotationPagesPossible(fenetre: Window = window): boolean {
  return typeof (fenetre as unknown as { CSSMarginRule?: unknown }).CSSMarginRule !== "undefined";
}

function ouvrirImpressionPrincipale(fenetre: Window): IssueAction {
  try {
    fenetre.print();
    return { ok: true, message: MESSAGE_FENETRE_IMPRESSION };
  } catch (e) {
    return { ok: false, erreur: e instanceof Error ? e.message : String(e) };
  }
}

/**
 * Writes the page into a hidden frame, opens the frame's print dialog 180 ms later (the main
 * window's when that fails) and removes the frame 3 s after. Settles once the dialog was asked for
 * (in the desktop window, once it was closed, with "Impression annulée." after a cancel).
 */
export function imprimerHtml(html: string, fenetre: Window = window): Promise<IssueAction> {
  const doc = fenetre.document;
  let cadre: HTMLIFrameElement | null = null;
  try {
    cadre = doc.createElement("iframe");
    cadre.setAttribute("aria-hidden", "true");
    cadre.tabIndex = -1;
    cadre.title = "Impression";
    Object.assign(cadre.style, { position: "fixed", right: "0", bottom: "0", width: "0", height: "0", border: "0", visibility: "hidden" });
    doc.body.appendChild(cadre);
    const docCadre = cadre.contentDocument ?? cadre.contentWindow?.document ?? null;
    if (!docCadre) {
      cadre.remove();
      return issueSelonHote(ouvrirImpressionPrincipale(fenetre));
    }
    docCadre.open();
    docCadre.write(html);
    docCadre.close();
  } catch {
    cadre?.remove();
    return issueSelonHote(ouvrirImpressionPrincipale(fenetre));
  }
  const cadreImprime = cadre;
  return new Promise((resoudre) => {
    fenetre.setTimeout(() => {
      try {
        const w = cadreImprime.contentWindow;
        if (!w) throw new Error("cadre sans fenêtre");
        w.focus();
        w.print();
      } catch {
        try {
          fenetre.print();
        } catch {
          /* no print dialog at all: the message still tells where the page went */
        }
      }
      fenetre.setTimeout(() => cadreImprime.remove(), DELAI_RETRAIT_CADRE_MS);
      resoudre(issueSelonHote({ ok: true, message: MESSAGE_IMPRESSION_ENVOYEE }));
    }, DELAI_IMPRESSION_MS);
  });
}

/**
 * Print: the document's print rendering sent to the print dialog. In the desktop window the dialog
 * does not read the page's `@page` size: the host is told the orientation first and opens its dialog
 * on A4 in that orientation (a refusal leaves the dialog's own page set-up; the print goes on).
 */
export async function imprimerDocument(modele: DocumentModel, fenetre: Window = window): Promise<IssueAction> {
  const orientation = modele.orientation === "landscape" ? "landscape" : "portrait";
  let html: string;
  try {
    html = htmlImpression({ ...modele, orientation }, { numerotation: numerotationPagesPossible(fenetre) });
  } catch (e) {
    return { ok: false, erreur: e instanceof Error ? e.message : String(e) };
  }
  if (hotePresent()) {
    try {
      await invoke("preparer_impression", { orientation });
    } catch {
      /* an older host without the command: its dialog keeps its own page set-up */
    }
  }
  return imprimerHtml(html, fenetre);
}
