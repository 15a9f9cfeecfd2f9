// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { enregistrerFichier, nomDossierApp, texteVersBase64 } from "./enregistrer-fichier";

const demande = { nomFichier: "module1-01-12-2026.csv", typeMedia: "text/csv;charset=utf-8", contenuBase64: texteVersBase64("\uFEFFé;1"), ouvrirApres: false };

function installerHote(reponse: (message: { cmd: string; args: Record<string, unknown> }) => unknown) {
  const appels: { cmd: string; args: Record<string, unknown> }[] = [];
  (globalThis as Record<string, unknown>).webkit = {
    messageHandlers: {
      kalixo: {
        postMessage: async (m: { cmd: string; args: Record<string, unknown> }) => {
          appels.push(m);
          return reponse(m);
        },
      },
    },
  };
  return appels;
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>).webkit;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("file saver", () => {
  it.each([
    ["KALIXO Nidora Pro", "KALIXO Nidora Pro"],
    ["  Été: <Pédiatrie>/2026 ", "Ete Pediatrie2026"],
    ["¿¿", "KALIXO"],
  ])("folder of %j is %j", (nom, attendu) => {
    expect(nomDossierApp(nom)).toBe(attendu);
  });

  it("hands the file to the host command and reports the saved path", async () => {
    const appels = installerHote(() => JSON.stringify({ ok: true, valeur: "C:\\Users\\a\\Documents\\KALIXO Nidora Pro\\x.csv" }));
    const r = await enregistrerFichier(demande);
    expect(appels).toEqual([{ cmd: "enregistrer_fichier_local", args: { dossierApp: "KALIXO Nidora Pro", nomFichier: demande.nomFichier, contenuBase64: demande.contenuBase64, ouvrirApres: false } }]);
    expect(r).toEqual({ ok: true, chemin: "C:\\Users\\a\\Documents\\KALIXO Nidora Pro\\x.csv", message: "Fichier enregistré dans : C:\\Users\\a\\Documents\\KALIXO Nidora Pro\\x.csv" });
  });

  it.each([
    ["fiche-VAC-1.pdf", true],
    ["module1-01-12-2026.csv", true],
    ["sync-ndr-1.json", true],
    ["courbe.png", true],
    ["photo.JPG", true],
    ["setup.exe", false],
    ["lancer.bat", false],
    ["fiche.pdf.lnk", false],
    ["photo.jpeg", false],
    [".pdf", false],
  ])("asks the host to open %j after saving: %s", async (nomFichier, ouvert) => {
    const appels = installerHote(() => JSON.stringify({ ok: true, valeur: "C:\\x" }));
    await enregistrerFichier({ ...demande, nomFichier, ouvrirApres: true });
    expect(appels[0].args.ouvrirApres).toBe(ouvert);
  });

  it("reports the host's refusal", async () => {
    installerHote(() => ({ ok: false, erreur: "Accès refusé" }));
    expect(await enregistrerFichier(demande)).toEqual({ ok: false, message: "Échec d'enregistrement Windows : Accès refusé" });
  });

  it("downloads the decoded bytes in a browser and revokes the address later", async () => {
    vi.useFakeTimers();
    let blob: Blob | undefined;
    const revoque = vi.fn();
    URL.createObjectURL = (b: Blob) => {
      blob = b;
      return "blob:test";
    };
    URL.revokeObjectURL = revoque;
    let telecharge = "";
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      telecharge = this.download;
    });
    const r = await enregistrerFichier(demande);
    expect(r).toEqual({ ok: true, message: "Fichier « module1-01-12-2026.csv » téléchargé." });
    expect(telecharge).toBe("module1-01-12-2026.csv");
    expect(blob?.type).toBe("text/csv;charset=utf-8");
    expect([...new Uint8Array(await blob!.arrayBuffer())]).toEqual([0xef, 0xbb, 0xbf, 0xc3, 0xa9, 0x3b, 0x31]);
    vi.advanceTimersByTime(1499);
    expect(revoque).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoque).toHaveBeenCalledWith("blob:test");
  });

  it("reports a failed download", async () => {
    const r = await enregistrerFichier({ ...demande, contenuBase64: "@@pas du base64@@" });
    expect(r.ok).toBe(false);
    expect(r.message.startsWith("Échec du téléchargement : ")).toBe(true);
  });
});
