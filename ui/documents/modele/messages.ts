// The sentences the module workspace shows after a document action.
import { LIBELLE_LONG, type Orientation } from "./orientation";

export interface IssueAction {
  ok: boolean;
  message?: string;
  /** Text of an error raised by the action. */
  erreur?: string;
}

export function messageExportPdf(r: IssueAction, orientation: Orientation): string {
  if (r.erreur !== undefined) return `Erreur export PDF : ${r.erreur}`;
  if (r.message) return `${r.message} (${LIBELLE_LONG[orientation]})`;
  return r.ok ? `Export PDF terminé (${LIBELLE_LONG[orientation]}).` : "Échec de l'export PDF.";
}

export function messageImpression(r: IssueAction, orientation: Orientation): string {
  if (r.erreur !== undefined) return `Erreur impression : ${r.erreur}`;
  if (r.message) return `${r.message} (${LIBELLE_LONG[orientation]})`;
  return r.ok ? `Impression prête (${LIBELLE_LONG[orientation]}).` : "Impression impossible.";
}

export function messageFicheVierge(r: IssueAction, orientation: Orientation): string {
  if (r.erreur !== undefined) return `Erreur export PDF : ${r.erreur}`;
  if (r.message) return `${r.message} (${LIBELLE_LONG[orientation]})`;
  return r.ok ? `Fiche vierge PDF générée (${LIBELLE_LONG[orientation]}).` : "Échec fiche vierge.";
}
