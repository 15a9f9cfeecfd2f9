import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { documentTitre, genererTitrePdf, nomFichierTitre, telechargerTitre, titreCertificat, titreDiplome } from "./certificat";
import { noterModule } from "./evaluation";

const sauver = vi.hoisted(() => ({ appels: [] as { nomFichier: string; typeMedia: string; contenuBase64: string; ouvrirApres: boolean }[] }));
vi.mock("../../socle/commun/enregistrer-fichier", () => ({
  enregistrerFichier: async (d: (typeof sauver.appels)[number]) => {
    sauver.appels.push(d);
    return { ok: true, message: `Fichier « ${d.nomFichier} » téléchargé.` };
  },
}));

const dossier = mkdtempSync(join(tmpdir(), "certificat-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

/** Text of a PDF as poppler reads it, lines joined by spaces. */
function texteDuPdf(base64: string, nom: string): string {
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(base64, "base64"));
  return execFileSync("pdftotext", ["-layout", chemin, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
}

function pages(base64: string, nom: string): number {
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(base64, "base64"));
  return Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [chemin], { encoding: "utf8" }))![1]);
}

// The PDF writer and its fonts load on first use, which takes a few seconds.
describe("certificate PDF", { timeout: 30_000 }, () => {
  const module = CATALOGUE[2];
  const resultat = noterModule(null, "Grace Ilunga", module.id, 16, "18/11/2026", 1796126424577);

  it("holds the learner's name, the module, the grade, the dates and the reference on one A4 page", async () => {
    const t = titreCertificat(module, resultat, "Grace Ilunga", "01/01/2030");
    expect(t).toMatchObject({ reference: "CERT-NDR-MODULE3-4577", dateReussite: "18/11/2026", note: 16 });
    const base64 = await genererTitrePdf(t);
    const texte = texteDuPdf(base64, "certificat.pdf");
    for (const attendu of [
      "CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE",
      "Décerné à",
      "Grace Ilunga",
      "Suivi de l'alimentation",
      "Module validé",
      "Note 16/20",
      "Réf. : CERT-NDR-MODULE3-4577",
      "Réussite : 18/11/2026",
      "Délivré le : 18/11/2026",
      "18/11/2026 / 18/11/2026",
      "Fait à Brazzaville, le 18/11/2026",
      "POUR KALIXO",
      "KALIXO Nidora Pro (v1.0.1)",
      "Réf. CERT-NDR-MODULE3-4577 · Page 1 / 1",
    ]) {
      expect(texte).toContain(attendu);
    }
    expect(texte).toContain("(seuil requis : 14/20)");
    expect(pages(base64, "certificat-pages.pdf")).toBe(1);
    expect(nomFichierTitre(t)).toBe("Certificat-KALIXO-CERT-NDR-MODULE3-4577.pdf");
  });

  it("diploma: its own title, statement, table row and file name; one page", async () => {
    const t = titreDiplome("Grace Ilunga", "19/11/2026", 1796126424026);
    const base64 = await genererTitrePdf(t);
    const texte = texteDuPdf(base64, "diplome.pdf");
    expect(texte).toContain("DIPLÔME OFFICIEL KALIXO DE FIN DE FORMATION");
    expect(texte).toContain("Parcours validé");
    expect(texte).toContain("Intégralité des 5 modules métier");
    expect(texte).toContain("application métier KALIXO Nidora Pro (v1.0.1)");
    expect(texte).toContain("Réf. : DIPL-NDR-4026");
    expect(pages(base64, "diplome-pages.pdf")).toBe(1);
    expect(nomFichierTitre(t)).toBe("Diplome-KALIXO-DIPL-NDR-4026.pdf");
  });

  it("a module without a stored result: grade 16, today's dates, reference without digits", () => {
    expect(titreCertificat(CATALOGUE[0], null, "Awa", "18/11/2026")).toEqual({
      genre: "certificat",
      apprenant: "Awa",
      moduleNom: CATALOGUE[0].nom,
      note: 16,
      reference: "CERT-NDR-MODULE1",
      dateReussite: "18/11/2026",
      dateDelivrance: "18/11/2026",
    });
  });

  it("keeps the layout measures: A4 portrait, margins, band and rules", () => {
    const d = documentTitre(titreDiplome("Awa", "18/11/2026", 1));
    expect(d).toMatchObject({ pageSize: "A4", pageOrientation: "portrait", pageMargins: [36, 32, 36, 40] });
    expect(d.defaultStyle).toEqual({ font: "Roboto", fontSize: 10, color: "#111318" });
    const contenu = d.content as { canvas?: unknown[] }[];
    expect(contenu[0].canvas).toEqual([
      { type: "rect", x: 0, y: 0, w: 390, h: 8, color: "#1D3F91" },
      { type: "rect", x: 390, y: 0, w: 133, h: 8, color: "#E8A808" },
    ]);
    expect(contenu[2].canvas).toEqual([
      { type: "line", x1: 0, y1: 0, x2: 523, y2: 0, lineWidth: 1.8, lineColor: "#1D3F91" },
      { type: "line", x1: 0, y1: 3, x2: 523, y2: 3, lineWidth: 0.9, lineColor: "#E8A808" },
    ]);
  });

  it("is saved as application/pdf under its file name, opened afterwards", async () => {
    const t = titreCertificat(module, resultat, "Grace Ilunga", "18/11/2026");
    const r = await telechargerTitre(t);
    expect(r.ok).toBe(true);
    expect(sauver.appels).toHaveLength(1);
    expect(sauver.appels[0]).toMatchObject({ nomFichier: "Certificat-KALIXO-CERT-NDR-MODULE3-4577.pdf", typeMedia: "application/pdf", ouvrirApres: true });
    expect(Buffer.from(sauver.appels[0].contenuBase64, "base64").subarray(0, 5).toString()).toBe("%PDF-");
  });
});
