// The print rendering of a document: one complete HTML page sent to the system print dialog.
// Every inserted text is escaped.
import type { Structure } from "../../socle/registres/structure";
import { PADDINGS, type CellStyle, type Densite } from "../modele/disposition";
import type { DocumentModel } from "../modele/document";
import { GEOMETRIES, LIBELLE_FORMAT, type Orientation } from "../modele/orientation";

const REMPLACEMENTS: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

export function echapperHtml(texte: unknown): string {
  return String(texte ?? "").replace(/[&<>"']/g, (c) => REMPLACEMENTS[c]);
}

/** An image address usable in the page: embedded image data only. */
function imageHtml(dataUrl: string | undefined): string | undefined {
  return typeof dataUrl === "string" && /^data:image\/[a-z0-9.+-]+[;,]/i.test(dataUrl) ? dataUrl : undefined;
}

const H = new Set(["left", "center", "right"]);
const V = new Set(["top", "middle", "bottom"]);

function styleCellule(style: CellStyle | undefined, repliH: string | undefined, densite: Densite): string {
  const h = style?.h && H.has(style.h) ? style.h : repliH && H.has(repliH) ? repliH : "left";
  const v = style?.v && V.has(style.v) ? style.v : "middle";
  const p = PADDINGS[style?.pad ?? densite] ?? PADDINGS.normal;
  return `text-align:${h};vertical-align:${v};padding:${p.ecranV}px ${p.ecranH}px`;
}

function blocSignature(structure: Structure, date: string): string {
  const ville = structure.villeSignature?.trim() ? structure.villeSignature : "________";
  const fonction = structure.signataireFonction?.trim() ? structure.signataireFonction : "Le Responsable";
  const signature = structure.apposerSignature ? imageHtml(structure.signatureDataUrl) : undefined;
  const cachet = structure.apposerCachet ? imageHtml(structure.cachetDataUrl) : undefined;
  const nom = [structure.signataireTitre, structure.signataireNom].map((t) => (t ?? "").trim()).filter(Boolean).join(" ");
  const images =
    signature || cachet
      ? `<div class="images">${signature ? `<img class="signature-image" src="${echapperHtml(signature)}" alt="Signature">` : ""}${
          cachet ? `<img class="cachet-image" src="${echapperHtml(cachet)}" alt="Cachet">` : ""
        }</div><div class="note">Signature importée</div>`
      : `<div class="zone">Signature et cachet</div>`;
  return `<div class="signature"><div>Fait à ${echapperHtml(ville)}, le ${echapperHtml(date)}</div><div class="fonction">${echapperHtml(fonction)}</div>${images}${
    (structure.signataireNom ?? "").trim() ? `<div class="nom">${echapperHtml(nom)}</div>` : ""
  }</div>`;
}

export interface OptionsImpression {
  /**
   * The engine numbers printed pages in the page margin (CSS page counters in margin boxes):
   * every page then reads "A4 Portrait · Page n / total". Otherwise the footer shows the format alone.
   */
  numerotation: boolean;
}

export function htmlImpression(modele: DocumentModel, options: OptionsImpression): string {
  const orientation: Orientation = modele.orientation === "landscape" ? "landscape" : "portrait";
  const g = GEOMETRIES[orientation];
  const format = LIBELLE_FORMAT[orientation];
  const s = modele.structure;
  const densite = modele.densiteTableau ?? "normal";
  const logo = s.afficherLogo ? imageHtml(s.logoDataUrl) : undefined;
  const droite = [s.mentionsDroite ?? ""];
  if (modele.reference && modele.reference.trim() !== "") droite.push(`Réf. : ${modele.reference}`);
  droite.push(`Date : ${modele.dateDocument}`);
  const n = modele.entetes.length;
  const largeurs = modele.largeursColonnes && modele.largeursColonnes.length === n ? modele.largeursColonnes : null;

  const margeBas = options.numerotation
    ? `@bottom-right{content:"${format} · Page " counter(page) " / " counter(pages);font-family:Inter,Arial,sans-serif;font-size:10.5px;color:#5A6070;vertical-align:middle}`
    : "";
  const css = `@page{size:A4 ${orientation};margin:${g.margeCssMm}mm;${margeBas}}
*{box-sizing:border-box;-webkit-print-color-adjust:exact;print-color-adjust:exact}
html,body{margin:0;padding:0;background:#ffffff}
body{font-family:Inter,Arial,sans-serif;color:#111318}
.bande{height:5px;background:linear-gradient(to right,#1D3F91 0,#1D3F91 74%,#E8A808 74%,#E8A808 100%)}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:12px;align-items:start;padding:10px 0 8px;border-bottom:2px solid #1D3F91}
.org{font-weight:800;color:#1D3F91;font-size:15px}
.niveau{font-size:11.5px;color:#334155;font-weight:400}
.logo{max-height:54px;max-width:110px;display:block;margin:0 auto}
.droite{text-align:right;white-space:pre-line;font-size:11.5px;color:#334155}
.enfant{margin:8px 0 0;font-size:12.5px;font-weight:700;color:#334155}
h1{text-align:center;text-transform:uppercase;font-size:16px;margin:14px 0 12px;color:#111318}
table{width:100%;border-collapse:collapse;border:1pt solid #64748B;font-size:${orientation === "portrait" ? 12 : 11}px}
thead{display:table-header-group}
tr{break-inside:avoid;page-break-inside:avoid}
th{background:#1D3F91;color:#ffffff;border:0.75pt solid #93A8D8;font-weight:700}
td{border:0.75pt solid #94A3B8;white-space:pre-wrap;overflow-wrap:break-word}
tbody tr:nth-child(even) td{background:#F8FAFC}
.signature{width:270px;margin:22px 0 0 auto;text-align:center;font-size:12px;break-inside:avoid;page-break-inside:avoid}
.signature .fonction{font-weight:700;margin-top:2px}
.signature .images{display:flex;justify-content:center;align-items:center;gap:8px;margin-top:6px}
.signature-image{max-height:66px;max-width:130px}
.cachet-image{max-height:76px;max-width:76px}
.signature .note{font-style:italic;font-size:10px;color:#64748B}
.signature .zone{margin:18px 0 32px;font-size:11px;color:#5A6070}
.signature .nom{font-weight:700;color:#1D3F91;margin-top:4px}
.pied{display:flex;justify-content:space-between;margin-top:18px;padding-top:6px;border-top:1px solid #CBD5E1;font-size:10.5px;color:#5A6070}`;

  const colgroup = largeurs ? `<colgroup>${largeurs.map((l) => `<col style="width:${echapperHtml(l)}">`).join("")}</colgroup>` : "";
  const tete = modele.entetes
    .map((t, j) => `<th style="${styleCellule(modele.alignementsEntetes?.[j], modele.alignements?.[j], densite)}">${echapperHtml(t)}</th>`)
    .join("");
  const corps = modele.lignes
    .map(
      (ligne, i) =>
        `<tr>${modele.entetes
          .map((_, j) => `<td style="${styleCellule(modele.alignementsCellules?.[i]?.[j], modele.alignements?.[j], densite)}">${echapperHtml(ligne[j] ?? "")}</td>`)
          .join("")}</tr>`,
    )
    .join("\n");
  const tableau = n > 0 ? `<table>${colgroup}<thead><tr>${tete}</tr></thead><tbody>\n${corps}\n</tbody></table>` : "";
  const pied = options.numerotation ? "" : `<div class="pied"><span></span><span>${echapperHtml(format)}</span></div>`;

  return `<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>${echapperHtml(modele.titre)}</title>
<style>${css}</style></head>
<body>
<div class="bande"></div>
<div class="entete"><div><div class="org">${echapperHtml(s.nomOrganisme)}</div>${(s.niveaux ?? [])
    .map((l) => `<div class="niveau">${echapperHtml(l)}</div>`)
    .join("")}</div><div>${logo ? `<img class="logo" src="${echapperHtml(logo)}" alt="Logo entreprise">` : ""}</div><div class="droite">${echapperHtml(droite.join("\n"))}</div></div>
${modele.enfant ? `<p class="enfant">${echapperHtml(modele.enfant)}</p>\n` : ""}<h1>${echapperHtml(modele.titre)}</h1>
${tableau}
${modele.signable ? blocSignature(s, modele.dateDocument) : ""}
${pied}
</body></html>`;
}
