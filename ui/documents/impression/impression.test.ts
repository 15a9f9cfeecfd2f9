// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { structureParDefaut } from "../../socle/registres/structure";
import type { DocumentModel } from "../modele/document";
import { echapperHtml, htmlImpression } from "./html";
import {
  imprimerDocument,
  imprimerHtml,
  MESSAGE_FENETRE_IMPRESSION,
  MESSAGE_IMPRESSION_ANNULEE,
  MESSAGE_IMPRESSION_ENVOYEE,
  numerotationPagesPossible,
} from "./imprimer";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
  delete (window as unknown as Record<string, unknown>).CSSMarginRule;
});

const INJECTION = '<img src=x onerror="alert(1)">&co';

function modele(modif: Partial<DocumentModel> = {}): DocumentModel {
  return {
    titre: "Vaccination <b>",
    reference: "VAC-1",
    dateDocument: "01/12/2026",
    structure: { ...structureParDefaut(), nomOrganisme: "Nid & Co", niveaux: ["<Antenne>"], mentionsDroite: 'A "B"\nC' },
    entetes: ["Rubrique", "Information"],
    lignes: [
      ["Centre", INJECTION],
      ["Notes", "ligne 1\nligne 2"],
    ],
    alignements: ["left", "right"],
    alignementsCellules: [[{ h: "center", v: "top", pad: "compact" }]],
    signable: true,
    orientation: "portrait",
    typeDocument: "fiche",
    ...modif,
  };
}

describe("HTML escaping", () => {
  it.each([
    ["a & b", "a &amp; b"],
    ["<script>", "&lt;script&gt;"],
    ['"x"', "&quot;x&quot;"],
    ["l'école", "l&#39;école"],
    ["&amp;", "&amp;amp;"],
    [undefined, ""],
    [12.5, "12.5"],
  ])("%j → %j", (entree, attendu) => {
    expect(echapperHtml(entree)).toBe(attendu);
  });
});

describe("print rendering", () => {
  it("escapes every inserted text", () => {
    const html = htmlImpression(modele(), { numerotation: false });
    expect(html).not.toContain("<img src=x");
    expect(html).not.toContain("<b>");
    expect(html).not.toContain("<Antenne>");
    expect(html).toContain("&lt;img src=x onerror=&quot;alert(1)&quot;&gt;&amp;co");
    expect(html).toContain("<title>Vaccination &lt;b&gt;</title>");
    expect(html).toContain("Nid &amp; Co");
    const doc = new DOMParser().parseFromString(html, "text/html");
    expect(doc.querySelectorAll("img")).toHaveLength(0);
    expect(doc.querySelector("td:nth-child(2)")?.textContent).toBe(INJECTION);
    expect(doc.querySelector(".droite")?.textContent).toBe('A "B"\nC\nRéf. : VAC-1\nDate : 01/12/2026');
  });

  it("page rule, table with its header row and cell styles, signature, footer", () => {
    const doc = new DOMParser().parseFromString(htmlImpression(modele(), { numerotation: false }), "text/html");
    const css = doc.querySelector("style")!.textContent!;
    expect(css).toContain("@page{size:A4 portrait;margin:12mm;}");
    expect(css).toContain("print-color-adjust:exact");
    expect(css).toContain("font-size:12px");
    expect([...doc.querySelectorAll("thead th")].map((th) => th.textContent)).toEqual(["Rubrique", "Information"]);
    const cellules = doc.querySelectorAll("tbody td");
    expect(cellules[0].getAttribute("style")).toBe("text-align:center;vertical-align:top;padding:6px 9px");
    expect(cellules[1].getAttribute("style")).toBe("text-align:right;vertical-align:middle;padding:10px 12px");
    expect(doc.querySelector("h1")?.textContent).toBe("Vaccination <b>");
    expect(doc.querySelector(".signature")?.textContent).toContain("Fait à Brazzaville, le 01/12/2026");
    expect(doc.querySelector(".signature .zone")?.textContent).toBe("Signature et cachet");
    expect(doc.querySelector(".pied")?.textContent).toBe("A4 Portrait");
    expect(doc.documentElement.lang).toBe("fr");
  });

  it("numbers the printed pages in the page margin where the engine can", () => {
    const html = htmlImpression(modele({ orientation: "landscape", signable: false }), { numerotation: true });
    expect(html).toContain('@page{size:A4 landscape;margin:10mm;@bottom-right{content:"A4 Paysage · Page " counter(page) " / " counter(pages);');
    expect(html).not.toContain('class="pied"');
    expect(html).not.toContain("Page 1 / 1");
    expect(html).not.toContain('class="signature"');
  });

  it("shows images only when switched on and stored as image data", () => {
    const png = "data:image/png;base64,AAAA";
    const s = { ...structureParDefaut(), afficherLogo: true, logoDataUrl: png, apposerCachet: true, cachetDataUrl: png, signatureDataUrl: png };
    const doc = new DOMParser().parseFromString(htmlImpression(modele({ structure: s }), { numerotation: false }), "text/html");
    expect(doc.querySelector("img.logo")?.getAttribute("alt")).toBe("Logo entreprise");
    expect(doc.querySelector("img.cachet-image")).not.toBeNull();
    expect(doc.querySelector("img.signature-image")).toBeNull();
    expect(doc.querySelector(".signature .note")?.textContent).toBe("Signature importée");
    const autre = htmlImpression(modele({ structure: { ...s, logoDataUrl: "javascript:alert(1)" as string } }), { numerotation: false });
    expect(autre).not.toContain("javascript:");
  });
});

describe("printing through a hidden frame", () => {
  it("opens the frame's own print dialog after 180 ms and removes the frame 3 s later", async () => {
    vi.useFakeTimers();
    const principal = vi.spyOn(window, "print").mockImplementation(() => {});
    const promesse = imprimerHtml("<!doctype html><html><head><style>@page{size:A4 portrait}</style></head><body><p>Bonjour</p></body></html>");
    const cadre = document.querySelector("iframe")!;
    expect(cadre).not.toBeNull();
    expect(cadre.style.visibility).toBe("hidden");
    expect(cadre.style.width).toBe("0px");
    expect(cadre.contentDocument?.body.textContent).toBe("Bonjour");
    expect(cadre.contentDocument?.querySelector("style")?.textContent).toContain("@page");
    const imprimeCadre = vi.fn();
    cadre.contentWindow!.print = imprimeCadre;
    vi.advanceTimersByTime(179);
    expect(imprimeCadre).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(imprimeCadre).toHaveBeenCalledTimes(1);
    expect(principal).not.toHaveBeenCalled();
    await expect(promesse).resolves.toEqual({ ok: true, message: MESSAGE_IMPRESSION_ENVOYEE });
    vi.advanceTimersByTime(2999);
    expect(document.querySelector("iframe")).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.querySelector("iframe")).toBeNull();
  });

  it("falls back to the main window when the frame cannot print", async () => {
    vi.useFakeTimers();
    const principal = vi.spyOn(window, "print").mockImplementation(() => {});
    const promesse = imprimerHtml("<p>x</p>");
    document.querySelector("iframe")!.contentWindow!.print = () => {
      throw new Error("refusé");
    };
    vi.advanceTimersByTime(180);
    await expect(promesse).resolves.toEqual({ ok: true, message: MESSAGE_IMPRESSION_ENVOYEE });
    expect(principal).toHaveBeenCalledTimes(1);
  });

  it("opens the main window's print dialog when the frame has no document", async () => {
    const principal = vi.spyOn(window, "print").mockImplementation(() => {});
    vi.spyOn(HTMLIFrameElement.prototype, "contentDocument", "get").mockReturnValue(null);
    vi.spyOn(HTMLIFrameElement.prototype, "contentWindow", "get").mockReturnValue(null);
    await expect(imprimerHtml("<p>x</p>")).resolves.toEqual({ ok: true, message: MESSAGE_FENETRE_IMPRESSION });
    expect(principal).toHaveBeenCalledTimes(1);
    expect(document.querySelector("iframe")).toBeNull();
  });

  it("prints the document with page numbers only where margin boxes exist", async () => {
    vi.useFakeTimers();
    expect(numerotationPagesPossible()).toBe(false);
    const ecrits = () => [...document.querySelectorAll("iframe")].map((f) => f.contentDocument!.documentElement.outerHTML);
    void imprimerDocument(modele());
    (window as unknown as Record<string, unknown>).CSSMarginRule = function CSSMarginRule() {};
    expect(numerotationPagesPossible()).toBe(true);
    void imprimerDocument(modele());
    expect(ecrits()[0]).toContain('<div class="pied"><span></span><span>A4 Portrait</span></div>');
    expect(ecrits()[0]).not.toContain("counter(pages)");
    expect(ecrits()[1]).toContain("counter(pages)");
  });
});

describe("printing in the desktop window", () => {
  // The host's script bridge: every call is logged with the prints of the frames, in order. The
  // dialog's outcome answers resultat_impression.
  function installerHote(journal: string[], reponse: string, issueDialogue = '{"ok":true,"valeur":"imprimee"}') {
    (globalThis as Record<string, unknown>).webkit = {
      messageHandlers: {
        kalixo: {
          postMessage: async (m: { cmd: string; args: { orientation?: string } }) => {
            if (m.cmd === "resultat_impression") {
              journal.push(m.cmd);
              return issueDialogue;
            }
            journal.push(`${m.cmd} ${m.args.orientation}`);
            return reponse;
          },
        },
      },
    };
  }
  afterEach(() => {
    delete (globalThis as Record<string, unknown>).webkit;
  });

  async function imprimerDansLaFenetre(m: DocumentModel, journal: string[]) {
    vi.useFakeTimers();
    const promesse = imprimerDocument(m);
    await vi.advanceTimersByTimeAsync(0); // the host's answer, then the frame is written
    const cadre = document.querySelector("iframe")!;
    const page = cadre.contentDocument!.querySelector("style")!.textContent!;
    cadre.contentWindow!.print = () => journal.push("print");
    await vi.advanceTimersByTimeAsync(180);
    return { resultat: await promesse, page };
  }

  it.each([
    ["landscape", "landscape"],
    ["portrait", "portrait"],
    ["paysage", "portrait"],
  ])("a %s document tells the host its orientation (%s) before the frame prints", async (orientation, attendue) => {
    const journal: string[] = [];
    installerHote(journal, '{"ok":true,"valeur":null}');
    const { resultat, page } = await imprimerDansLaFenetre(modele({ orientation: orientation as DocumentModel["orientation"] }), journal);
    expect(journal).toEqual([`preparer_impression ${attendue}`, "print", "resultat_impression"]);
    expect(page).toContain(`@page{size:A4 ${attendue};`);
    expect(resultat).toEqual({ ok: true, message: MESSAGE_IMPRESSION_ENVOYEE });
  });

  it("still prints when the host refuses the request", async () => {
    const journal: string[] = [];
    installerHote(journal, '{"ok":false,"erreur":"Commande inconnue : preparer_impression"}');
    const { resultat } = await imprimerDansLaFenetre(modele({ orientation: "landscape" }), journal);
    expect(journal).toEqual(["preparer_impression landscape", "print", "resultat_impression"]);
    expect(resultat).toEqual({ ok: true, message: MESSAGE_IMPRESSION_ENVOYEE });
  });

  it.each([
    ["a cancelled dialog", '{"ok":true,"valeur":"annulee"}', { ok: false, message: MESSAGE_IMPRESSION_ANNULEE }],
    ["a confirmed dialog", '{"ok":true,"valeur":"imprimee"}', { ok: true, message: MESSAGE_IMPRESSION_ENVOYEE }],
    ["no dialog seen by the host", '{"ok":true,"valeur":null}', { ok: true, message: MESSAGE_IMPRESSION_ENVOYEE }],
    ["an older host", '{"ok":false,"erreur":"Commande inconnue : resultat_impression"}', { ok: true, message: MESSAGE_IMPRESSION_ENVOYEE }],
  ])("after %s, the page says what the host saw", async (_cas, issueDialogue, attendu) => {
    const journal: string[] = [];
    installerHote(journal, '{"ok":true,"valeur":null}', issueDialogue);
    const { resultat } = await imprimerDansLaFenetre(modele(), journal);
    expect(journal).toEqual(["preparer_impression portrait", "print", "resultat_impression"]);
    expect(resultat).toEqual(attendu);
  });
});
