// The vaccination calendar as an A4 portrait document: the documents' band, header, title, the
// calendar's table, the signature block and the footer, for the PDF writer and the print rendering.
import type { DocumentModel } from "../../documents/modele/document";
import { dateDuJour } from "../../socle/commun/formats";
import type { Structure } from "../../socle/registres/structure";
import type { LigneCalendrier } from "./calendrier";

export const ENTETES_CALENDRIER = ["Contact", "Âge", "Date prévue", "État"] as const;

/** "Calendrier vaccinal de {prénom}", or "Calendrier vaccinal" without a first name. */
export function titreDocumentCalendrier(structure: Structure): string {
  const prenom = structure.bebePrenom?.trim();
  return prenom ? `Calendrier vaccinal de ${prenom}` : "Calendrier vaccinal";
}

export function construireCalendrier(lignes: readonly LigneCalendrier[], structure: Structure, dateDocument: string = dateDuJour()): DocumentModel {
  return {
    titre: titreDocumentCalendrier(structure),
    dateDocument,
    structure,
    entetes: [...ENTETES_CALENDRIER],
    lignes: lignes.map((l) => [l.nom, l.age, l.duLe, l.libelleEtat]),
    alignements: ["left", "center", "center", "left"],
    largeursColonnes: ["46%", "14%", "16%", "24%"],
    signable: true,
    orientation: "portrait",
    typeDocument: "liste",
  };
}

/** "calendrier-vaccinal-{ms}.pdf" */
export function nomFichierCalendrier(ms: number): string {
  return `calendrier-vaccinal-${Math.trunc(ms)}.pdf`;
}
