// The growth chart document: an A4 landscape page with the three WHO curves (vector SVG) and the
// table of measurements and z-scores. The band, header and footer come from an exchangeable
// builder (`Habillage`), so that the page wears the same dress as the other documents.

import type { Content, DynamicContent, TDocumentDefinitions, TableCell } from "pdfmake/interfaces";
import { rendreEtEnregistrerPdf, type ServicesPdf } from "../../documents/pdf/exporter";
import type { ResultatEnregistrement } from "../../socle/commun/enregistrer-fichier";
import { texteErreur } from "../../socle/commun/erreurs";
import { dateDuJour, maintenantMs } from "../../socle/commun/formats";
import type { Structure } from "../../socle/registres/structure";
import { INDICATEURS, moisRevolus, type Indicateur, type TablesOms } from "./oms";
import { DESCRIPTIONS, formaterAgeMois, formaterValeur, formaterZ, type PointsParIndicateur } from "./mesures";
import { LIBELLES_SEXE, type ProfilBebe } from "./profil";
import { PALETTES, courbesPercentiles } from "./serie-graphique";
import { svgCourbe } from "./svg-courbe";

export const TITRE_DOCUMENT = "Courbes de croissance OMS";

/** What the band, header and footer of a page are built from. */
export interface ContexteHabillage {
  structure: Structure;
  titre: string;
  dateDocument: string;
  reference?: string;
  orientation: "landscape" | "portrait";
}

/** The dress of a document page: content placed before the page's own content, the footer, the page margins. */
export interface Habillage {
  entete(c: ContexteHabillage): Content[];
  piedDePage(c: ContexteHabillage): DynamicContent;
  marges: [number, number, number, number];
}

const LARGEUR_UTILE_PAYSAGE = 786;
const ACCENT = "#1D3F91";
const OR = "#E8A808";

/** A plain dress in the house colours: two-colour band, organisation and header notes, double rule, title, page footer. */
export const habillageSimple: Habillage = {
  marges: [28, 28, 28, 42],
  entete(c) {
    const largeur = c.orientation === "landscape" ? LARGEUR_UTILE_PAYSAGE : 539;
    const bleu = Math.round(largeur * 0.74);
    const droite = [c.structure.mentionsDroite, c.reference ? `Réf. : ${c.reference}` : "", `Date : ${c.dateDocument}`].filter((t) => t.trim() !== "").join("\n");
    return [
      {
        canvas: [
          { type: "rect", x: 0, y: 0, w: bleu, h: 5, color: ACCENT },
          { type: "rect", x: bleu, y: 0, w: largeur - bleu, h: 5, color: OR },
        ],
        margin: [0, 0, 0, 10],
      },
      {
        columns: [
          { text: [c.structure.nomOrganisme, ...c.structure.niveaux].join("\n"), bold: true, fontSize: 9.5, color: ACCENT },
          { text: droite, fontSize: 8.5, color: "#334155", alignment: "right" },
        ],
        columnGap: 10,
        margin: [0, 0, 0, 8],
      },
      {
        canvas: [
          { type: "line", x1: 0, y1: 0, x2: largeur, y2: 0, lineWidth: 1.5, lineColor: ACCENT },
          { type: "line", x1: 0, y1: 3, x2: largeur, y2: 3, lineWidth: 0.8, lineColor: OR },
        ],
        margin: [0, 0, 0, 10],
      },
      { text: c.titre.toUpperCase(), fontSize: 13.5, bold: true, alignment: "center", margin: [0, 0, 0, 6] },
    ];
  },
  piedDePage(c) {
    const format = c.orientation === "landscape" ? "A4 Paysage" : "A4 Portrait";
    return (page, total) => ({
      columns: [{ text: c.structure.nomOrganisme, fontSize: 7.5, color: "#5A6070" }, { text: `${format} · Page ${page} sur ${total}`, fontSize: 7.5, color: "#5A6070", alignment: "right" }],
      margin: [28, 8, 28, 16],
    });
  },
};

export interface DonneesPdfCourbes {
  structure: Structure;
  profil: ProfilBebe;
  points: PointsParIndicateur;
  tables: TablesOms;
  /** Measurements that could not be placed (before birth, after 24 months). */
  horsPlage?: number;
  dateDocument?: string;
}

/** One table row per measurement record: its date, age and, for each curve, the value and z-score. */
export function lignesTableau(points: PointsParIndicateur): string[][] {
  const lignes = new Map<string, { jours: number; date: string; code: string; cellules: Partial<Record<Indicateur, [string, string]>> }>();
  for (const i of INDICATEURS) {
    points[i].forEach((p, n) => {
      const cle = p.id ? `${p.id}|${p.date}` : `${i}|${n}`;
      const ligne = lignes.get(cle) ?? { jours: p.jours, date: p.date, code: p.code, cellules: {} };
      ligne.cellules[i] = [formaterValeur(p.valeur), formaterZ(p.z)];
      lignes.set(cle, ligne);
    });
  }
  return [...lignes.values()]
    .sort((a, b) => a.jours - b.jours || a.code.localeCompare(b.code))
    .map((l) => [l.date, formaterAgeMois(l.jours), ...INDICATEURS.flatMap((i) => l.cellules[i] ?? ["—", "—"])]);
}

export const ENTETES_TABLEAU = ["Date", "Âge (mois)", "Poids (kg)", "z poids", "Taille (cm)", "z taille", "Tour de tête (cm)", "z tour de tête"];

/** The pdfmake description of the page; `habillage` gives the band, header and footer. */
export function descriptionPdfCourbes(d: DonneesPdfCourbes, habillage: Habillage = habillageSimple): TDocumentDefinitions {
  const dateDocument = d.dateDocument ?? dateDuJour();
  const contexte: ContexteHabillage = { structure: d.structure, titre: TITRE_DOCUMENT, dateDocument, orientation: "landscape" };
  const palette = PALETTES.clair;
  const mois = moisRevolus(d.profil.naissance, dateDocument);
  const identite = [
    d.profil.prenom || "Bébé",
    LIBELLES_SEXE[d.profil.sexe],
    `${d.profil.sexe === "F" ? "née" : "né"} le ${d.profil.naissance}`,
    mois === null ? "" : `${mois} mois au ${dateDocument}`,
  ]
    .filter(Boolean)
    .join(" · ");

  const largeurCourbe = 254;
  const courbes: Content = {
    columns: INDICATEURS.map((i) => ({
      svg: svgCourbe(courbesPercentiles(d.tables[i][d.profil.sexe]), d.points[i], {
        titre: `${DESCRIPTIONS[i].titre} (${DESCRIPTIONS[i].unite})`,
        etiquetteY: `${DESCRIPTIONS[i].bouton} (${DESCRIPTIONS[i].unite})`,
        largeur: largeurCourbe,
        hauteur: 178,
        palette,
      }),
      width: largeurCourbe,
    })),
    columnGap: 12,
    margin: [0, 0, 0, 4],
  };

  const lignes = lignesTableau(d.points);
  const corps: TableCell[][] = [
    ENTETES_TABLEAU.map((t) => ({ text: t, bold: true, color: "#FFFFFF", fillColor: ACCENT, alignment: "center" as const })),
    ...(lignes.length
      ? lignes.map((l) => l.map((t, k) => ({ text: t, alignment: k === 0 ? ("center" as const) : ("right" as const) })))
      : [[{ text: "Aucune mesure de croissance entre la naissance et 24 mois.", colSpan: ENTETES_TABLEAU.length, alignment: "center" as const, italics: true }, ...ENTETES_TABLEAU.slice(1).map(() => ({ text: "" }))]]),
  ];
  const rangees = corps.length;
  const colonnes = ENTETES_TABLEAU.length;
  const tableau: Content = {
    table: { headerRows: 1, dontBreakRows: true, widths: ENTETES_TABLEAU.map(() => "*"), body: corps },
    fontSize: 8,
    layout: {
      fillColor: (ligne: number) => (ligne > 0 && ligne % 2 === 0 ? "#F8FAFC" : null),
      hLineWidth: (i: number) => (i === 0 || i === 1 || i === rangees ? 0.9 : 0.65),
      vLineWidth: (i: number) => (i === 0 || i === colonnes ? 0.9 : 0.65),
      hLineColor: (i: number) => (i === 0 || i === rangees ? "#64748B" : "#94A3B8"),
      vLineColor: (i: number) => (i === 0 || i === colonnes ? "#64748B" : "#94A3B8"),
      paddingLeft: () => 5,
      paddingRight: () => 5,
      paddingTop: () => 3,
      paddingBottom: () => 3,
    },
  };

  const notes = [
    "Normes de croissance de l'enfant de l'OMS : bandes P3–P97 et P15–P85, médiane P50 ; points bleus : mesures de bébé.",
    d.horsPlage ? `${d.horsPlage} valeur(s) hors de la période 0–24 mois non reportée(s).` : "",
    "Les z-scores sont une indication ; ils ne remplacent pas l'avis du pédiatre.",
  ].filter(Boolean);

  return {
    pageSize: "A4",
    pageOrientation: "landscape",
    pageMargins: habillage.marges,
    info: { title: `${TITRE_DOCUMENT} — ${d.profil.prenom || "Bébé"}` },
    defaultStyle: { font: "Roboto", fontSize: 8.5, color: "#111318" },
    footer: habillage.piedDePage(contexte),
    content: [
      ...habillage.entete(contexte),
      { text: identite, alignment: "center", fontSize: 9, color: "#334155", margin: [0, 0, 0, 8] },
      courbes,
      { text: notes.join(" "), fontSize: 7, color: "#5A6070", margin: [0, 0, 0, 6] },
      { text: "Mesures et z-scores", bold: true, fontSize: 9.5, margin: [0, 0, 0, 4] },
      tableau,
    ],
  };
}

/** File name "courbes-oms-{ms}.pdf". */
export function nomFichierCourbes(ms: number = maintenantMs()): string {
  return `courbes-oms-${Math.trunc(ms)}.pdf`;
}

export type ServicesExport = ServicesPdf;

/** Renders the page and hands it to the file saver; answers the saver's result, never throws. */
export async function exporterPdfCourbes(d: DonneesPdfCourbes, services: ServicesExport, habillage?: Habillage): Promise<ResultatEnregistrement> {
  try {
    return await rendreEtEnregistrerPdf(descriptionPdfCourbes(d, habillage), nomFichierCourbes(), true, services);
  } catch (e) {
    return { ok: false, message: `Erreur export PDF : ${texteErreur(e)}` };
  }
}
