// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { structureParDefaut } from "../../socle/registres/structure";
import { construireFiche } from "../modele/document";
import { messageExportPdf } from "../modele/messages";
import { avecExtensionPdf, exporterPdf } from "./exporter";

// PDF rendering is slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });

const modele = construireFiche(CATALOGUE[0], { id: "abc", code_vaccin: "VAC-1", prix_unitaire: 2000 }, structureParDefaut(), "landscape");

afterEach(() => {
  delete (globalThis as Record<string, unknown>).webkit;
  vi.restoreAllMocks();
});

describe("PDF export", () => {
  it.each([
    ["module1-portrait-1", "module1-portrait-1.pdf"],
    ["fiche.pdf", "fiche.pdf"],
    ["FICHE.PDF", "FICHE.PDF"],
    ["archive.pdf.txt", "archive.pdf.txt.pdf"],
  ])("%s is saved as %s", (nom, attendu) => {
    expect(avecExtensionPdf(nom)).toBe(attendu);
  });

  it("on the owner's PC: one host command with the PDF in Base-64, opened after, and no download", async () => {
    const appels: { cmd: string; args: Record<string, unknown> }[] = [];
    (globalThis as Record<string, unknown>).webkit = {
      messageHandlers: {
        kalixo: {
          postMessage: async (m: { cmd: string; args: Record<string, unknown> }) => {
            appels.push(m);
            return JSON.stringify({ ok: true, valeur: "C:\\Users\\a\\Documents\\KALIXO Nidora Pro\\module1-landscape-5.pdf" });
          },
        },
      },
    };
    const clic = vi.spyOn(HTMLAnchorElement.prototype, "click");
    const r = await exporterPdf(modele, "module1-landscape-5");
    expect(appels).toHaveLength(1);
    expect(appels[0].cmd).toBe("enregistrer_fichier_local");
    expect(appels[0].args).toMatchObject({ dossierApp: "KALIXO Nidora Pro", nomFichier: "module1-landscape-5.pdf", ouvrirApres: true });
    expect(atob(String(appels[0].args.contenuBase64)).slice(0, 5)).toBe("%PDF-");
    expect(clic).not.toHaveBeenCalled();
    expect(r).toMatchObject({ ok: true, chemin: "C:\\Users\\a\\Documents\\KALIXO Nidora Pro\\module1-landscape-5.pdf" });
    expect(r.description?.pageOrientation).toBe("landscape");
    expect(messageExportPdf(r, "landscape")).toBe("Fichier enregistré dans : C:\\Users\\a\\Documents\\KALIXO Nidora Pro\\module1-landscape-5.pdf (Paysage (A4 horizontal))");
  });

  it("in a browser: one download with the saver's message", async () => {
    URL.createObjectURL = () => "blob:pdf";
    URL.revokeObjectURL = () => {};
    const noms: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      noms.push(this.download);
    });
    const r = await exporterPdf(modele, "module1-landscape-7.pdf", false);
    expect(noms).toEqual(["module1-landscape-7.pdf"]);
    expect(r).toMatchObject({ ok: true, message: "Fichier « module1-landscape-7.pdf » téléchargé." });
  });

  it("a rendering error becomes the export error message, nothing is saved", async () => {
    const clic = vi.spyOn(HTMLAnchorElement.prototype, "click");
    const casse = { ...modele, structure: { ...modele.structure, afficherLogo: true, logoDataUrl: "data:image/png;base64,bm90IGEgcG5n" } };
    const r = await exporterPdf(casse, "x");
    expect(r.ok).toBe(false);
    expect(r.erreur).toBeTruthy();
    expect(messageExportPdf(r, "portrait")).toMatch(/^Erreur export PDF : ./);
    expect(clic).not.toHaveBeenCalled();
  });
});
