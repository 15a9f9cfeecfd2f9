// @vitest-environment node
// The PDF files themselves, read back with poppler: page size, header band, repeated table header,
// amounts and page numbers. KALIXO_PDF_SORTIE=<folder> keeps the files for a look.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { definirHorloge } from "../../socle/commun/formats";
import { structureParDefaut } from "../../socle/registres/structure";
import { assainirDisposition, dispositionParDefaut } from "../modele/disposition";
import { construireFiche, construireFicheVierge, construireListe, nomFichierDocument, nomFichierVierge, titreEtat, type DocumentModel } from "../modele/document";
import { descriptionPdf } from "./description";
import { rendreBase64 } from "./exporter";
import { chargerPdfMake } from "./pdfmake-chargeur";

const [module1, , , , module5] = CATALOGUE;
const sortie = process.env.KALIXO_PDF_SORTIE;
let dossier: string;

// Rendering is slow on a busy machine; the writer and its fonts load once, first.
vi.setConfig({ testTimeout: 60_000 });
beforeAll(async () => {
  definirHorloge(() => new Date(2026, 11, 1, 10, 0, 0).getTime());
  dossier = sortie ?? mkdtempSync(join(tmpdir(), "kalixo-pdf-"));
  mkdirSync(dossier, { recursive: true });
  await chargerPdfMake();
}, 120_000);
afterAll(() => {
  definirHorloge();
  if (!sortie) rmSync(dossier, { recursive: true, force: true });
});

async function ecrire(modele: DocumentModel, nom: string): Promise<string> {
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(await rendreBase64(descriptionPdf(modele)), "base64"));
  return chemin;
}

function info(chemin: string): { pages: number; taille: string } {
  const texte = execFileSync("pdfinfo", [chemin], { encoding: "utf8" });
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(texte)?.[1]), taille: /^Page size:\s+([\d.]+ x [\d.]+) pts/m.exec(texte)?.[1] ?? "" };
}

function texte(chemin: string, page?: number): string {
  const bornes = page === undefined ? [] : ["-f", String(page), "-l", String(page)];
  // Non-breaking and thin spaces read as plain spaces.
  return execFileSync("pdftotext", [...bornes, "-layout", chemin, "-"], { encoding: "utf8" }).replace(/[\u00a0\u202f]/g, " ");
}

const structure = { ...structureParDefaut(), nomOrganisme: "Maison Nidora", niveaux: ["Suivi familial", "Quartier Poto-Poto"] };

const vaccin: Valeurs = {
  id: "0f1e2d3c-aaaa-4bbb-8ccc-123456789abc",
  code_vaccin: "VAC-2026-0042",
  date_injection: "18/11/2026",
  date_rappel: "18/12/2026",
  nom_vaccin: "Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)",
  centre_sante: "PMI Bacongo",
  numero_lot: "LOT-88 / 6 semaines",
  quantite: 2,
  prix_unitaire: 12500,
  montant_total: 25000,
  montant_verse: 10000,
  reste_a_payer: 15000,
  statut: "Administré & Validé",
  observations: "37,8 °C le soir, paracétamol pédiatrique 2,5 ml.\nSoignante : Mme Ngoma",
};

describe("record sheet PDF", () => {
  it.each([
    ["portrait", "595.28 x 841.89", "A4 Portrait · Page 1 sur 1"],
    ["landscape", "841.89 x 595.28", "A4 Paysage · Page 1 sur 1"],
  ] as const)("%s: page size, header band, labels, amounts, signature and footer", async (orientation, taille, pied) => {
    const chemin = await ecrire(construireFiche(module1, vaccin, structure, orientation), `fiche-${orientation}.pdf`);
    expect(info(chemin)).toEqual({ pages: 1, taille });
    const t = texte(chemin);
    for (const attendu of [
      "Maison Nidora",
      "Suivi familial",
      "Quartier Poto-Poto",
      "République du Congo",
      "Devise : FCFA (XAF)",
      "Réf. : VAC-2026-0042",
      "Date : 01/12/2026",
      "VACCINATION",
      "Rubrique",
      "PMI / Clinique / Hôpital",
      "12 500 FCFA",
      "25 000 FCFA",
      "15 000 FCFA",
      "Fait à Brazzaville, le 01/12/2026",
      "Le Responsable",
      "Signature et cachet",
      pied,
    ]) {
      expect(t).toContain(attendu);
    }
    expect(t).toContain(orientation === "portrait" ? "Information enregistrée" : "Information");
    const polices = execFileSync("pdffonts", [chemin], { encoding: "utf8" });
    expect(polices).toMatch(/Roboto-Regular\s.*yes/);
    expect(polices).toMatch(/Roboto-Medium\s.*yes/);
  });
});

describe("statement PDF over several pages", () => {
  const categories = module5.champs.find((c) => c.cle === "type_operation")!.options!;
  const depenses: Valeurs[] = Array.from({ length: 64 }, (_, i) => ({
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

  it.each(["landscape", "portrait"] as const)("%s: three pages or more, the header row and the page number on each", async (orientation) => {
    const disposition = assainirDisposition({ densiteGlobale: "normal", cellules: { "dep-3::libelle_operation": { h: "right", v: "top" } } });
    const chemin = await ecrire(construireListe(module5, depenses, structure, orientation, disposition, titreEtat(module5)), nomFichierDocument("module5", orientation, 1796126419006));
    const { pages, taille } = info(chemin);
    expect(taille).toBe(orientation === "portrait" ? "595.28 x 841.89" : "841.89 x 595.28");
    expect(pages).toBeGreaterThanOrEqual(3);
    const libelle = orientation === "portrait" ? "A4 Portrait" : "A4 Paysage";
    let tout = "";
    for (let p = 1; p <= pages; p++) {
      const t = texte(chemin, p);
      for (const entete of ["N° suivi", "Date achat", "Catégorie", "Montant", "Paiement"]) expect(t, `page ${p}`).toContain(entete);
      expect(t).toContain(`${libelle} · Page ${p} sur ${pages}`);
      tout += t;
    }
    // every record once, in order; amounts in the amount format
    const codes = [...tout.matchAll(/CAI-2026-(\d{4})/g)].map((m) => Number(m[1]));
    expect(codes).toEqual(depenses.map((_, i) => i + 1));
    expect(tout).toContain("96 000 FCFA");
    expect(tout).toContain("1 500 FCFA");
    expect(tout).toContain("ÉTAT — BUDGET BÉBÉ ET DÉPENSES");
    expect(texte(chemin, pages)).toContain("Signature et cachet");
    expect(texte(chemin, 1)).not.toContain("Signature et cachet");
  });
});

/** The decompressed content streams of a PDF file, joined. */
function flux(chemin: string): string {
  const octets = readFileSync(chemin);
  const texte = octets.toString("latin1");
  let tout = "";
  for (const m of texte.matchAll(/stream\r?\n/g)) {
    const debut = m.index + m[0].length;
    const fin = texte.indexOf("endstream", debut);
    try {
      tout += inflateSync(octets.subarray(debut, fin)).toString("latin1") + "\n";
    } catch {
      // fonts and other streams that are not deflated content
    }
  }
  return tout;
}

/** How many pixels of page `page` have exactly the colour `rgb`, rendered at 72 dpi. */
function pixels(chemin: string, page: number, rgb: [number, number, number]): number {
  const ppm = execFileSync("pdftoppm", ["-f", String(page), "-l", String(page), "-r", "72", chemin], { maxBuffer: 64 * 1024 * 1024 });
  // P6 header: magic, width, height, maximum, each followed by one white space
  let pos = 0;
  for (let champs = 0; champs < 4; champs++) {
    while (/\s/.test(String.fromCharCode(ppm[pos]))) pos++;
    while (!/\s/.test(String.fromCharCode(ppm[pos]))) pos++;
  }
  pos++;
  let n = 0;
  for (let i = pos; i + 2 < ppm.length; i += 3) if (ppm[i] === rgb[0] && ppm[i + 1] === rgb[1] && ppm[i + 2] === rgb[2]) n++;
  return n;
}

describe("statement colours", () => {
  it("zebra rows and header cells keep their exact colours; colour operands are short", async () => {
    const categories = module5.champs.find((c) => c.cle === "type_operation")!.options!;
    const lignes: Valeurs[] = Array.from({ length: 40 }, (_, i) => ({ id: `z-${i}`, numero_piece: `Z-${i + 1}`, type_operation: categories[i % categories.length], montant: 100 * (i + 1) }));
    const chemin = await ecrire(construireListe(module5, lignes, structure, "landscape", dispositionParDefaut(), "État — zèbre"), "zebre.pdf");
    expect(info(chemin).pages).toBeGreaterThanOrEqual(2);
    for (const page of [1, 2]) {
      // every second body row is filled across the table: tens of thousands of pixels at 72 dpi
      expect(pixels(chemin, page, [0xf8, 0xfa, 0xfc]), `zèbre page ${page}`).toBeGreaterThan(20_000);
      // the repeated header row on #1D3F91
      expect(pixels(chemin, page, [0x1d, 0x3f, 0x91]), `en-tête page ${page}`).toBeGreaterThan(3_000);
    }
    const contenu = flux(chemin);
    // text #111318, zebra #F8FAFC, inner rules #94A3B8, header #1D3F91, as three-decimal fractions
    for (const operande of ["0.067 0.075 0.094 scn", "0.973 0.98 0.988 scn", "0.58 0.639 0.722 SCN", "0.114 0.247 0.569 scn"]) {
      expect(contenu).toContain(operande);
    }
    expect(contenu).not.toMatch(/\d\.\d{4,} [\d.]+ [\d.]+ (scn|SCN)/);
  });
});

describe("blank form PDF", () => {
  it.each([
    ["landscape", "841.89 x 595.28", 10],
    ["portrait", "595.28 x 841.89", 12],
  ] as const)("%s: headers, numbered rows, no signature", async (orientation, taille, lignes) => {
    const chemin = await ecrire(construireFicheVierge(module1, structure, orientation), nomFichierVierge("module1", orientation));
    expect(info(chemin)).toEqual({ pages: 1, taille });
    const t = texte(chemin);
    for (const attendu of ["Repère", "Code dose", "Date vaccin", "Reporté", "Réf. app", "FICHE DE SAISIE VIERGE — CARNET DE VACCINATIONS"]) expect(t).toContain(attendu);
    expect(t.match(/\[ ?\]/g)).toHaveLength(lignes);
    expect(t).not.toContain("Signature et cachet");
    expect(t).not.toContain("Total frais");
  });
});

it("an empty statement still makes a one-page document with its header row", async () => {
  const chemin = await ecrire(construireListe(module1, [], structure, "portrait", dispositionParDefaut(), "État — vide"), "vide.pdf");
  expect(info(chemin).pages).toBe(1);
  expect(texte(chemin)).toContain("Code dose");
});
