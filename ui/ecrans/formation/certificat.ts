// Module certificate and final diploma: the preview's texts, the A4 PDF description and its file.

import type { Content, TDocumentDefinitions } from "pdfmake/interfaces";
import type { ModuleDefinition } from "../../socle/registres/catalogue-types";
import { maintenantMs } from "../../socle/commun/formats";
import { APPLICATION } from "../../socle/commun/constantes";
import type { ResultatEnregistrement } from "../../socle/commun/enregistrer-fichier";
import { chargerPdfMake } from "../../documents/pdf/pdfmake-chargeur";
import { rendreBase64, rendreEtEnregistrerPdf } from "../../documents/pdf/exporter";
import { CACHET_EMETTEUR_SVG, EMETTEUR, LOGO_EMETTEUR_SVG, SIGNATURE_EMETTEUR_SVG } from "./emetteur";
import type { ResultatFormation } from "./evaluation";

export const NOM_DIALOGUE_TITRE = "Titre officiel KALIXO";
export const MESSAGE_TITRE_GENERE = "Titre PDF généré.";

export type GenreTitre = "certificat" | "diplome";

export interface TitreOfficiel {
  genre: GenreTitre;
  apprenant: string;
  /** Module name (certificate only). */
  moduleNom: string;
  note: number;
  reference: string;
  dateReussite: string;
  dateDelivrance: string;
}

/** A module certificate from the stored result: grade 16, today's dates and "CERT-NDR-{MODULE}" when missing. */
export function titreCertificat(module: ModuleDefinition, r: ResultatFormation | null | undefined, apprenant: string, aujourdhui: string): TitreOfficiel {
  return {
    genre: "certificat",
    apprenant,
    moduleNom: module.nom,
    note: r?.note ?? 16,
    reference: r?.reference || `CERT-NDR-${module.id.toUpperCase()}`,
    dateReussite: r?.date_reussite || aujourdhui,
    dateDelivrance: r?.date_delivrance || aujourdhui,
  };
}

export function titreDiplome(apprenant: string, aujourdhui: string, ms: number = maintenantMs()): TitreOfficiel {
  return {
    genre: "diplome",
    apprenant,
    moduleNom: "",
    note: 20,
    reference: `DIPL-NDR-${String(Math.trunc(ms)).slice(-4).padStart(4, "0")}`,
    dateReussite: aujourdhui,
    dateDelivrance: aujourdhui,
  };
}

export function titreDialogue(t: TitreOfficiel): string {
  return t.genre === "certificat" ? "Certificat de réussite KALIXO" : "Diplôme officiel KALIXO";
}

export function intitule(t: TitreOfficiel): string {
  return t.genre === "certificat" ? "CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE" : "DIPLÔME OFFICIEL KALIXO DE FIN DE FORMATION";
}

export function enonceApercu(t: TitreOfficiel): string {
  return t.genre === "certificat"
    ? `KALIXO certifie que ${t.apprenant} a réussi le module « ${t.moduleNom} » de ${APPLICATION.nom} avec la note vérifiée de ${t.note}/20.`
    : `KALIXO certifie que ${t.apprenant} a réussi l'intégralité des 5 modules de formation à l'utilisation de ${APPLICATION.nom}.`;
}

export function enoncePdf(t: TitreOfficiel): string {
  return t.genre === "certificat"
    ? `KALIXO certifie que ${t.apprenant} a réussi avec succès le module « ${t.moduleNom} » de la formation officielle à l'utilisation de ${APPLICATION.nom}, avec la note vérifiée de ${t.note}/20 (seuil requis : 14/20).`
    : `KALIXO certifie que ${t.apprenant} a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier ${APPLICATION.nom} (v${APPLICATION.version}).`;
}

export function nomFichierTitre(t: TitreOfficiel): string {
  return `${t.genre === "certificat" ? "Certificat" : "Diplome"}-KALIXO-${t.reference}.pdf`;
}

const BLEU = "#1D3F91";
const OR = "#E8A808";
const LARGEUR = 523;

/** The A4 portrait description given to the PDF writer. */
export function documentTitre(t: TitreOfficiel): TDocumentDefinitions {
  const ligneTableau = (libelle: string, valeur: string) => [
    { text: libelle, bold: true, fillColor: "#F8FAFC" },
    { text: valeur },
  ];
  // A 270-wide column on the right, kept on one page.
  const signature = {
    width: 270,
    unbreakable: true,
    stack: [
      { text: `Fait à ${EMETTEUR.villeSignature}, le ${t.dateDelivrance}`, fontSize: 9, color: "#475569" },
      { text: `POUR ${EMETTEUR.nom}`, bold: true, fontSize: 8.5, color: BLEU, margin: [0, 4, 0, 2] },
      { text: EMETTEUR.signataireTitre, bold: true, fontSize: 12, margin: [0, 0, 0, 6] },
      {
        columns: [
          { svg: SIGNATURE_EMETTEUR_SVG, fit: [118, 76], width: 118 },
          { svg: CACHET_EMETTEUR_SVG, fit: [94, 94], width: 94 },
        ],
        columnGap: 10,
      },
      { canvas: [{ type: "line", x1: 0, y1: 4, x2: 270, y2: 4, lineWidth: 1.2, lineColor: OR }], margin: [0, 2, 0, 4] },
      { text: EMETTEUR.signataireNom, bold: true, fontSize: 11.5, color: BLEU },
    ],
  } as Content;
  return {
    pageSize: "A4",
    pageOrientation: "portrait",
    pageMargins: [36, 32, 36, 40],
    info: { title: `${intitule(t)} — ${t.apprenant}`, author: EMETTEUR.nom, subject: APPLICATION.nom },
    defaultStyle: { font: "Roboto", fontSize: 10, color: "#111318" },
    footer: (page: number, total: number) => ({
      margin: [36, 14, 36, 0],
      columns: [
        { text: EMETTEUR.ligneBasDePage, fontSize: 7.5, color: "#5A6070", width: "*" },
        { text: `Réf. ${t.reference} · Page ${page} / ${total}`, fontSize: 7.5, color: "#5A6070", alignment: "right", width: "auto" },
      ],
    }),
    content: [
      {
        canvas: [
          { type: "rect", x: 0, y: 0, w: 390, h: 8, color: BLEU },
          { type: "rect", x: 390, y: 0, w: 133, h: 8, color: OR },
        ],
        margin: [0, 0, 0, 16],
      },
      {
        columns: [
          {
            width: "*",
            stack: [
              { text: EMETTEUR.nom, bold: true, fontSize: 16, color: BLEU },
              ...EMETTEUR.lignesContact.map((l) => ({ text: l, fontSize: 8.5 })),
            ],
          },
          { width: 130, stack: [{ svg: LOGO_EMETTEUR_SVG, fit: [120, 60], alignment: "center" }] },
          {
            width: "*",
            stack: [
              { text: `Réf. : ${t.reference}`, bold: true, fontSize: 9, alignment: "right" },
              { text: `Réussite : ${t.dateReussite}`, fontSize: 8.5, color: "#334155", alignment: "right" },
              { text: `Délivré le : ${t.dateDelivrance}`, fontSize: 8.5, color: "#334155", alignment: "right" },
            ],
          },
        ],
        columnGap: 8,
        margin: [0, 0, 0, 14],
      },
      {
        canvas: [
          { type: "line", x1: 0, y1: 0, x2: LARGEUR, y2: 0, lineWidth: 1.8, lineColor: BLEU },
          { type: "line", x1: 0, y1: 3, x2: LARGEUR, y2: 3, lineWidth: 0.9, lineColor: OR },
        ],
        margin: [0, 0, 0, 26],
      },
      { text: intitule(t), alignment: "center", bold: true, fontSize: 17, color: BLEU },
      { text: "Décerné à", alignment: "center", fontSize: 11, color: "#5A6070", margin: [0, 16, 0, 4] },
      { text: t.apprenant, alignment: "center", bold: true, fontSize: 20, margin: [0, 0, 0, 18] },
      { text: enoncePdf(t), alignment: "center", fontSize: 11.5, lineHeight: 1.5, margin: [24, 0, 24, 22] },
      {
        table: {
          widths: [170, "*"],
          body: [
            ligneTableau("Application métier", `${APPLICATION.nom} (v${APPLICATION.version})`),
            t.genre === "certificat"
              ? ligneTableau("Module validé", `${t.moduleNom} — Note ${t.note}/20`)
              : ligneTableau("Parcours validé", "Intégralité des 5 modules métier"),
            ligneTableau("Date de réussite / Date de délivrance", `${t.dateReussite} / ${t.dateDelivrance}`),
          ],
        },
        layout: {
          hLineWidth: () => 0.75,
          vLineWidth: () => 0.75,
          hLineColor: () => "#94A3B8",
          vLineColor: () => "#94A3B8",
          paddingLeft: () => 8,
          paddingRight: () => 8,
          paddingTop: () => 6,
          paddingBottom: () => 6,
        },
        margin: [0, 0, 0, 28],
      },
      { columns: [{ width: "*", text: "" }, signature] },
    ],
  };
}

/** Renders the PDF; answers its bytes in Base-64. */
export async function genererTitrePdf(t: TitreOfficiel, charger: typeof chargerPdfMake = chargerPdfMake): Promise<string> {
  return rendreBase64(documentTitre(t), charger);
}

/** Renders and saves the PDF, asking the saver to open it afterwards. */
export async function telechargerTitre(t: TitreOfficiel, charger: typeof chargerPdfMake = chargerPdfMake): Promise<ResultatEnregistrement> {
  return rendreEtEnregistrerPdf(documentTitre(t), nomFichierTitre(t), true, { chargerPdfMake: charger });
}
