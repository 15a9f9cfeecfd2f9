// Documents, help and growth charts in a real browser: the A4 viewer, PDF files (a plain browser's
// download, and the owner's PC through a real host process behind a page-side bridge), printing,
// the blank form, sharing, the alignment tools, the help and about screens, the baby's growth
// charts and the home screen's "À venir" card.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Download, Page } from "playwright-core";
import {
  annoncerEcriture,
  capture,
  chargerExemples,
  creerProprietaire,
  environnement,
  FORMATS,
  insererDansBase,
  ouvrir,
  PROPRIETAIRE,
  proprietaireAvecExemples,
} from "./outils";
import { espace, ouvrirModule } from "./module-pages";
import { brancherPont, HoteCommandes } from "./hote-commandes";

let env: Awaited<ReturnType<typeof environnement>>;
let contexte: BrowserContext;
let page: Page;

const JOUR_MS = 86_400_000;
function jj(d: Date): string {
  return `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
}

/** pdfinfo / pdftotext on a downloaded or saved file. */
function poppler(outil: "pdfinfo" | "pdftotext", chemin: string): string {
  const r = spawnSync(outil, outil === "pdftotext" ? ["-layout", chemin, "-"] : [chemin], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`${outil} : ${r.stderr}`);
  return r.stdout;
}
const taillePage = (chemin: string) => /Page size:\s+([\d.]+ x [\d.]+) pts/.exec(poppler("pdfinfo", chemin))?.[1];

async function telecharger(p: Page, action: () => Promise<unknown>): Promise<Download> {
  const [d] = await Promise.all([p.waitForEvent("download"), action()]);
  return d;
}

/** Real vaccination records cloned from the first example (new ids and codes). */
async function clonerVaccinations(p: Page, n: number, dates: (i: number) => Record<string, string> = () => ({})): Promise<void> {
  const modele = await p.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open("kalixo_com_kalixo_nidora");
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const lignes = await new Promise<Record<string, unknown>[]>((ok, ko) => {
      const r = db.transaction("vaccinations_bebe").objectStore("vaccinations_bebe").getAll();
      r.onsuccess = () => ok(r.result as Record<string, unknown>[]);
      r.onerror = () => ko(r.error);
    });
    db.close();
    return lignes.find((l) => l.code_vaccin === "VAC-NDR-001")!;
  });
  const lignes = Array.from({ length: n }, (_, i) => ({
    ...modele,
    id: `e2e-${String(i + 1).padStart(3, "0")}`,
    op_uuid: `op-e2e-${i + 1}`,
    code_vaccin: `VAC-E2E-${String(i + 1).padStart(3, "0")}`,
    est_exemple: false,
    modifie_le: `2026-01-01T00:00:${String(i).padStart(2, "0")}.000Z`,
    ...dates(i),
  }));
  await insererDansBase(p, "vaccinations_bebe", lignes);
}

async function retourAccueil(p: Page): Promise<void> {
  await p.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Accueil" }).click();
  await p.getByRole("heading", { name: `Tableau de bord — ${PROPRIETAIRE.nomOrganisme}` }).waitFor();
}

beforeAll(async () => {
  env = await environnement();
  ({ contexte, page } = await proprietaireAvecExemples(env.navigateur, env.serveur.url));
  await clonerVaccinations(page, 20);
});
afterAll(async () => {
  await contexte?.close().catch(() => undefined);
  await env?.fermer();
});

describe("documents in the workspace (plain browser)", () => {
  it("lists the document tools in order and pages, zooms, turns and closes the A4 viewer", async () => {
    await ouvrirModule(page, "module1");
    const e = espace(page, "module1");
    await expect.poll(() => e.compte.textContent()).toBe("23 éléments");
    const outils = await page.locator(".espace-outils > *").evaluateAll((els) => els.map((el) => el.getAttribute("aria-label") ?? el.textContent?.trim()));
    expect(outils).toEqual(["Importer CSV", "CSV", "Orientation du document A4 (impression et PDF)", "Alignement", "Aperçu", "Fiche vierge", "Calendrier PEV"]);
    await capture(page, "documents-espace-1280");

    // Statements open in landscape unless portrait was chosen; portrait is taken here.
    const selecteur = page.locator(".espace-outils").getByRole("radiogroup", { name: "Orientation du document A4 (impression et PDF)" });
    await selecteur.getByRole("radio", { name: /Portrait/ }).click();
    expect(await selecteur.getByRole("radio", { name: /Portrait/ }).getAttribute("aria-checked")).toBe("true");
    await page.getByRole("button", { name: "Aperçu", exact: true }).click();
    const vue = page.getByRole("dialog", { name: `Aperçu A4 : État — ${e.module.nom}` });
    await vue.waitFor();
    const indicateur = vue.locator(".apercu-a4-indicateur");
    expect(await indicateur.textContent()).toBe("Page 1 / 2");
    expect(await vue.locator("table tbody tr").count()).toBe(16);
    await vue.getByRole("button", { name: "Suiv." }).click();
    expect(await indicateur.textContent()).toBe("Page 2 / 2");
    expect(await vue.locator("table tbody tr").count()).toBe(7);
    expect(await vue.getByRole("button", { name: "Suiv." }).isDisabled()).toBe(true);
    await capture(page, "documents-apercu-1280");

    // Fit mode is on at opening; zooming leaves it, "Ajuster" comes back to it.
    const ajuster = vue.getByRole("button", { name: "Ajuster" });
    expect(await ajuster.getAttribute("aria-pressed")).toBe("true");
    const zoom = vue.locator(".apercu-a4-pourcentage");
    const avant = await zoom.textContent();
    await vue.getByRole("button", { name: "Zoom avant" }).click();
    expect(await ajuster.getAttribute("aria-pressed")).toBe("false");
    await expect.poll(() => zoom.textContent()).not.toBe(avant);
    await ajuster.click();
    await expect.poll(() => zoom.textContent()).toBe(avant);

    // Landscape: ten rows a page, the sheet redrawn from its first page; the list tool follows.
    await vue.getByRole("radiogroup", { name: "Orientation A4" }).getByRole("radio", { name: /Paysage/ }).click();
    await expect.poll(() => indicateur.textContent()).toBe("Page 1 / 3");
    expect(await vue.locator(".apercu-a4-feuille").getAttribute("class")).toContain("apercu-a4-landscape");
    expect(await vue.locator("table tbody tr").count()).toBe(10);
    await page.keyboard.press("Escape");
    await vue.waitFor({ state: "detached" });
    expect(await selecteur.getByRole("radio", { name: /Paysage/ }).getAttribute("aria-checked")).toBe("true");
    await selecteur.getByRole("radio", { name: /Portrait/ }).click();
  });

  it("closes the open A4 viewer on the application's back request, and nothing else", async () => {
    const e = espace(page, "module1");
    const retour = () => page.evaluate(() => void window.dispatchEvent(new Event("kalixo-back")));
    const fiche = page.locator(".fiche-actions");

    // Over the list: the viewer closes; the module's list stays with its search.
    await e.recherche.fill("VAC-E2E-00");
    await page.getByRole("button", { name: "Aperçu", exact: true }).click();
    const etat = page.getByRole("dialog", { name: `Aperçu A4 : État — ${e.module.nom}` });
    await etat.waitFor();
    await retour();
    await etat.waitFor({ state: "detached" });
    await e.titre.waitFor();
    expect(await e.recherche.inputValue()).toBe("VAC-E2E-00");
    expect(await e.ligne("VAC-E2E-001").count()).toBe(1);
    expect(await page.getByRole("dialog").count()).toBe(0);

    // Over the record sheet: the viewer closes and the sheet stays; only the next request leaves it.
    await e.ligne("VAC-E2E-001").getByRole("button", { name: "Ouvrir" }).click();
    await fiche.waitFor();
    await fiche.getByRole("button", { name: "Aperçu" }).click();
    const apercuFiche = page.getByRole("dialog", { name: /^Aperçu A4 : / });
    await apercuFiche.waitFor();
    await retour();
    await apercuFiche.waitFor({ state: "detached" });
    expect(await fiche.isVisible()).toBe(true);
    expect(await page.getByText("VAC-E2E-001").first().isVisible()).toBe(true);
    expect(await page.getByRole("dialog").count()).toBe(0);
    await retour();
    await fiche.waitFor({ state: "detached" });
    await e.recherche.waitFor();
    expect(await e.recherche.inputValue()).toBe("VAC-E2E-00");
    await e.recherche.fill("");
  });

  it("exports the selection and a blank form as downloads with their file names", async () => {
    const e = espace(page, "module1");
    // Only rows near the viewport are drawn: narrow the list to the rows used.
    await e.recherche.fill("VAC-E2E-00");
    await e.ligne("VAC-E2E-001").getByRole("checkbox").check();
    await e.ligne("VAC-E2E-002").getByRole("checkbox").check();
    const selection = await telecharger(page, () => page.getByRole("button", { name: "Exporter PDF sélection" }).click());
    expect(selection.suggestedFilename()).toMatch(/^module1-portrait-\d{13}\.pdf$/);
    const chemin = await selection.path();
    expect(taillePage(chemin)).toBe("595.28 x 841.89");
    const texte = poppler("pdftotext", chemin);
    expect(texte).toMatch(/SÉLECTION/);
    expect(texte).toContain("VAC-E2E-001");
    expect(texte).toContain("A4 Portrait · Page 1 sur 1");
    await expect.poll(() => e.message.first().textContent()).toMatch(/Fichier « module1-portrait-\d+\.pdf » téléchargé\./);
    await e.toutSelectionner.check();
    await e.toutSelectionner.uncheck();
    await e.recherche.fill("");

    const vierge = await telecharger(page, () => page.getByRole("button", { name: "Fiche vierge" }).click());
    expect(vierge.suggestedFilename()).toMatch(/^fiche-vierge-module1-(portrait|landscape)\.pdf$/);
    const texteVierge = poppler("pdftotext", await vierge.path());
    expect(texteVierge).toContain("Repère");
    expect(texteVierge).toContain("Réf. app");
  });

  it("puts the sheet buttons in order, prints through the frame, shares and exports the record", async () => {
    const e = espace(page, "module1");
    await e.recherche.fill("VAC-NDR");
    await e.ligne("VAC-NDR-002").getByRole("button", { name: "Ouvrir" }).click();
    const actions = page.locator(".fiche-actions > *");
    expect(await actions.evaluateAll((els) => els.map((el) => el.getAttribute("aria-label") ?? el.textContent?.trim()))).toEqual([
      "Supprimer",
      "Modifier",
      "Calendrier PEV",
      "WhatsApp",
      "Orientation du document A4 (impression et PDF)",
      "Aperçu",
      "Imprimer",
      "Exporter PDF",
    ]);
    expect(await page.locator(".fiche-actions .bouton.primaire").textContent()).toBe("Exporter PDF");
    await capture(page, "documents-fiche-1280");

    // Printing: the frame's own print() is replaced as the frame appears; the page it was given is kept.
    await page.evaluate(() => {
      const w = window as unknown as { __impressions: string[] };
      w.__impressions = [];
      new MutationObserver((changements) => {
        for (const c of changements)
          for (const n of c.addedNodes)
            if (n instanceof HTMLIFrameElement && n.contentWindow)
              n.contentWindow.print = () => void w.__impressions.push(n.contentDocument?.documentElement.outerHTML ?? "");
      }).observe(document.body, { childList: true });
    });
    await page.getByRole("button", { name: "Imprimer" }).click();
    await expect.poll(() => e.message.first().textContent()).toMatch(/^Aperçu d'impression A4 envoyé vers l'imprimante\. \(.+\)/);
    const impressions = await page.evaluate(() => (window as unknown as { __impressions: string[] }).__impressions);
    expect(impressions).toHaveLength(1);
    expect(impressions[0]).toContain("VAC-NDR-002");
    expect(impressions[0]).toMatch(/@page/);
    await expect.poll(() => page.locator("iframe").count(), { timeout: 6000 }).toBe(0);

    // Sharing: WhatsApp's share address without a recipient, in a separate window.
    await page.evaluate(() => {
      const w = window as unknown as { __ouvertures: string[][] };
      w.__ouvertures = [];
      window.open = (url?: string | URL, cible?: string, options?: string) => {
        w.__ouvertures.push([String(url), String(cible), String(options)]);
        return null;
      };
    });
    await page.getByRole("button", { name: "WhatsApp" }).click();
    await expect.poll(() => e.message.first().textContent()).toMatch(/^WhatsApp ouvert avec le récapitulatif de la fiche\./);
    const [[adresse, , options]] = await page.evaluate(() => (window as unknown as { __ouvertures: string[][] }).__ouvertures);
    expect(adresse.startsWith("https://wa.me/?text=")).toBe(true);
    const texte = decodeURIComponent(adresse.slice("https://wa.me/?text=".length));
    expect(texte.split("\n")[0]).toBe(`*${PROPRIETAIRE.nomOrganisme} — ${e.module.objetCentral}*`);
    expect(texte).toContain("VAC-NDR-002");
    expect(options).toMatch(/noopener/);

    // The sheet's own orientation: the viewer opens in it, and the PDF follows it.
    const orientationFiche = page.locator(".fiche-actions").getByRole("radiogroup");
    await orientationFiche.getByRole("radio", { name: /Paysage/ }).click();
    await page.locator(".fiche-actions").getByRole("button", { name: "Aperçu" }).click();
    const vue = page.getByRole("dialog", { name: /^Aperçu A4 : / });
    expect(await vue.locator(".apercu-a4-feuille").getAttribute("class")).toContain("apercu-a4-landscape");
    await vue.getByRole("button", { name: "Fermer l'aperçu et revenir" }).click();
    const pdf = await telecharger(page, () => page.getByRole("button", { name: "Exporter PDF" }).click());
    expect(pdf.suggestedFilename()).toMatch(/^module1-landscape-\d{13}\.pdf$/);
    const chemin = await pdf.path();
    expect(taillePage(chemin)).toBe("841.89 x 595.28");
    expect(poppler("pdftotext", chemin)).toContain("VAC-NDR-002");
    await orientationFiche.getByRole("radio", { name: /Portrait/ }).click();
    await page.getByRole("button", { name: "Retour à la liste" }).click();
  });

  it("keeps a cell's alignment on its record when the list is sorted again", async () => {
    const e = espace(page, "module1");
    await e.recherche.fill("VAC-E2E-00");
    await page.getByRole("button", { name: "Alignement", exact: true }).click();
    const barre = page.getByRole("toolbar", { name: "Alignement et espacement des cellules du tableau" });
    await barre.waitFor();
    const cellule = (code: string) => e.ligne(code).locator("td").nth(1);
    await cellule("VAC-E2E-005").click();
    await barre.getByRole("group", { name: "Horizontal" }).getByRole("button", { name: "Droite" }).click();
    await expect.poll(() => cellule("VAC-E2E-005").evaluate((td) => getComputedStyle(td).textAlign)).toBe("right");
    await expect.poll(() => page.getByRole("button", { name: "Alignement (1)" }).count()).toBe(1);
    const ordreAvant = await e.colonne(1);

    await e.entete(e.module.champs.find((c) => c.cle === e.module.colonnes[0])!.libelle).click();
    await expect.poll(() => e.colonne(1)).not.toEqual(ordreAvant);
    expect(await cellule("VAC-E2E-005").evaluate((td) => getComputedStyle(td).textAlign)).toBe("right");
    expect(await cellule("VAC-E2E-006").evaluate((td) => getComputedStyle(td).textAlign)).not.toBe("right");
    await capture(page, "documents-alignement-1280");
    await barre.getByRole("button", { name: "Réinitialiser" }).click();
    await page.getByRole("button", { name: "Alignement", exact: true }).click();
    await barre.waitFor({ state: "detached" });
    await e.recherche.fill("");
  });

  it("shows the tools in the phone drawer, the viewer and the sheet at 360 and 800 px", async () => {
    for (const format of ["telephone", "tablette"] as const) {
      await page.setViewportSize(FORMATS[format]);
      const largeur = FORMATS[format].width;
      if (format === "telephone") await page.getByRole("button", { name: /^Outils/ }).click();
      await page.getByRole("radiogroup", { name: "Orientation du document A4 (impression et PDF)" }).first().waitFor();
      await capture(page, `documents-espace-${largeur}`);
      await page.getByRole("button", { name: "Aperçu", exact: true }).click();
      const vue = page.getByRole("dialog", { name: /^Aperçu A4 : État/ });
      await vue.waitFor();
      // The sheet fits the screen.
      const boite = await vue.locator(".apercu-a4-cadre").boundingBox();
      expect(boite!.width).toBeLessThanOrEqual(largeur);
      await capture(page, `documents-apercu-${largeur}`);
      await page.keyboard.press("Escape");
      await vue.waitFor({ state: "detached" });
      await espace(page, "module1").recherche.fill("VAC-NDR-002");
      await espace(page, "module1").ligne("VAC-NDR-002").getByRole("button", { name: "Ouvrir" }).click();
      await page.locator(".fiche-actions").scrollIntoViewIfNeeded();
      await capture(page, `documents-fiche-${largeur}`);
      await page.getByRole("button", { name: format === "telephone" ? "Fermer" : "Retour à la liste", exact: true }).first().click();
      await page.locator(".fiche-carte").waitFor({ state: "detached" });
    }
    await page.setViewportSize(FORMATS.bureau);
  });
});

describe("help and about", () => {
  it("shows the help pages and the about screen's texts", async () => {
    await page.getByRole("button", { name: "Aide", exact: true }).click();
    await page.getByRole("heading", { level: 1, name: /^Aide interactive hors ligne — / }).waitFor();
    expect(await page.getByRole("heading", { name: "1. Travail 100 % hors ligne et données locales" }).count()).toBe(1);
    expect(await page.getByRole("heading", { name: "2. Sauvegardes chiffrées et sécurité" }).count()).toBe(1);
    await page.getByRole("navigation", { name: "Pages de l'aide" }).getByRole("button").nth(1).click();
    expect(await page.getByText("Touchez le bouton carré « + » en haut à droite de la liste pour ouvrir le formulaire de création.").count()).toBe(1);
    await capture(page, "aide-1280");

    await page.getByRole("button", { name: "À propos", exact: true }).click();
    await page.getByRole("heading", { level: 1, name: /^À propos — / }).waitFor();
    expect(await page.getByText("Version publique 1.0.1").count()).toBeGreaterThan(0);
    expect(await page.getByText("Accompagnez hors ligne la santé et l'éveil de votre bébé (0 à 2 ans)", { exact: false }).count()).toBe(1);
    expect(await page.getByText("Éditeur officiel").count()).toBe(1);
  });
});

describe("growth charts and what is due (plain browser)", () => {
  it("sets the profile, shows the example measurements on the chart and exports its PDF", async () => {
    await retourAccueil(page);
    await ouvrirModule(page, "module2");
    await page.locator(".espace-outils").getByRole("button", { name: "Courbes OMS" }).click();
    await page.getByRole("heading", { level: 1, name: "Courbes de croissance OMS" }).waitFor();
    await page.getByLabel("Prénom de bébé").fill("Léa");
    await page.getByRole("textbox", { name: "Date de naissance" }).fill("01/04/2026");
    await page.getByLabel("Sexe").selectOption({ label: "Fille" });
    await page.getByRole("button", { name: "Enregistrer le profil" }).click();
    await page.getByRole("heading", { level: 1, name: "Courbes de croissance OMS — Léa" }).waitFor();

    const tableau = page.locator("table", { has: page.locator("caption", { hasText: "Mesures et z-scores" }) });
    await expect.poll(() => tableau.locator("tbody tr td:first-child").allTextContents()).toEqual(["12/05/2026", "15/08/2026", "18/11/2026"]);
    const graphique = page.getByRole("group", { name: /3 mesure\(s\)/ });
    await graphique.waitFor();
    expect(await page.getByRole("group", { name: "Courbe affichée" }).getByRole("button", { name: "Poids" }).getAttribute("aria-pressed")).toBe("true");
    await capture(page, "courbes-1280");
    await page.setViewportSize(FORMATS.telephone);
    await page.waitForFunction(() => document.documentElement.dataset.disposition === "telephone");
    await capture(page, "courbes-360");
    await page.setViewportSize(FORMATS.bureau);

    const pdf = await telecharger(page, () => page.getByRole("button", { name: "Exporter PDF" }).click());
    expect(pdf.suggestedFilename()).toMatch(/^courbes-oms-\d{13}\.pdf$/);
    const chemin = await pdf.path();
    expect(taillePage(chemin)).toBe("841.89 x 595.28");
    const texte = poppler("pdftotext", chemin);
    expect(texte).toContain("COURBES DE CROISSANCE OMS");
    expect(texte).toContain(PROPRIETAIRE.nomOrganisme);
    for (const d of ["12/05/2026", "15/08/2026", "18/11/2026"]) expect(texte).toContain(d);
    expect(texte).toMatch(/A4 Paysage · Page 1 sur 1/);
  });

  it("lists what is due on the home screen, the vaccines from the calendar once the date of birth is set", async () => {
    // A real dose given a week ago whose booster is due in a week; later example doses are removed.
    const aujourdhui = new Date();
    await page.evaluate(async (limite) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open("kalixo_com_kalixo_nidora");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const nj = (t: string) => t.split("/").reverse().join("");
      await new Promise<void>((ok, ko) => {
        const t = db.transaction("vaccinations_bebe", "readwrite");
        const s = t.objectStore("vaccinations_bebe");
        const r = s.getAll();
        r.onsuccess = () => {
          for (const l of r.result as { id: string; date_injection: string }[]) if (nj(l.date_injection) > limite) s.delete(l.id);
        };
        t.oncomplete = () => ok();
        t.onerror = () => ko(t.error);
      });
      db.close();
    }, jj(aujourdhui).split("/").reverse().join(""));
    await annoncerEcriture(page, "vaccinations_bebe");
    await clonerVaccinations(page, 1, () => ({
      id: "e2e-rappel",
      code_vaccin: "VAC-E2E-RAPPEL",
      date_injection: jj(new Date(aujourdhui.getTime() - 7 * JOUR_MS)),
      date_rappel: jj(new Date(aujourdhui.getTime() + 7 * JOUR_MS)),
    }));
    await retourAccueil(page);
    expect(await page.locator(".croissance-ligne-profil").textContent()).toMatch(/^Léa · \d+ mois$/);
    const carte = page.getByRole("region", { name: "À venir" });
    // The profile has a date of birth: the vaccine entries are the calendar's contacts, and the
    // booster (a BCG dose's) dates the next contact instead of being listed for itself.
    const entree = carte.getByRole("button", { name: /Vaccin PEV · / }).first();
    await entree.waitFor();
    expect(await carte.getByRole("button", { name: /VAC-E2E-RAPPEL/ }).count()).toBe(0);
    await capture(page, "accueil-a-venir-1280");
    await page.setViewportSize(FORMATS.telephone);
    await page.waitForFunction(() => document.documentElement.dataset.disposition === "telephone");
    await carte.scrollIntoViewIfNeeded();
    await capture(page, "accueil-a-venir-360");
    await page.setViewportSize(FORMATS.bureau);
    await page.waitForFunction(() => document.documentElement.dataset.disposition === "bureau");
    await entree.click();
    await page.getByRole("heading", { level: 1, name: "Calendrier vaccinal — Léa" }).waitFor();
  });
});

// ------------------------------------------------------------------ the owner's PC

const HOTE = [process.env.KALIXO_HOTE, fileURLToPath(new URL("../../build/kalixo-nidora", import.meta.url)), "/work/main/build/kalixo-nidora"].find(
  (c): c is string => typeof c === "string" && existsSync(c),
);

describe.skipIf(!HOTE)("documents on the owner's PC (host bridge)", () => {
  it("saves the record sheet's PDF in Documents/<application folder> through the host, with no download", async () => {
    const hote = HoteCommandes.lancer(HOTE!, mkdtempSync(join(tmpdir(), "kalixo-hote-")));
    const { contexte: c2, page: p2 } = await ouvrir(env.navigateur, "about:blank", "bureau");
    const externes: string[] = [];
    let telechargements = 0;
    p2.on("download", () => telechargements++);
    try {
      await brancherPont(p2, (m) => {
        // External addresses are recorded, never opened from the test machine.
        if (m.cmd === "ouvrir_url_externe") {
          externes.push(String(m.args?.url));
          return JSON.stringify({ ok: true, valeur: null });
        }
        return hote.envoyer(JSON.stringify(m));
      });
      await p2.goto(env.serveur.url);
      await creerProprietaire(p2);
      await chargerExemples(p2);
      await ouvrirModule(p2, "module1");
      const e = espace(p2, "module1");
      await e.ligne("VAC-NDR-001").getByRole("button", { name: "Ouvrir" }).click();
      await p2.getByRole("button", { name: "Exporter PDF" }).click();
      await expect.poll(() => e.message.first().textContent()).toMatch(/^Fichier enregistré dans : .*module1-portrait-\d{13}\.pdf/);

      const documents = join(hote.dossier, "Documents");
      const [dossierApp] = readdirSync(documents);
      const fichiers = readdirSync(join(documents, dossierApp)).filter((f) => /^module1-portrait-\d{13}\.pdf$/.test(f));
      expect(fichiers).toHaveLength(1);
      const chemin = join(documents, dossierApp, fichiers[0]);
      expect(statSync(chemin).size).toBeGreaterThan(1000);
      expect(taillePage(chemin)).toBe("595.28 x 841.89");
      expect(poppler("pdftotext", chemin)).toContain("VAC-NDR-001");
      expect(telechargements).toBe(0);

      // Sharing goes through the host's opener.
      await p2.getByRole("button", { name: "WhatsApp" }).click();
      await expect.poll(() => externes.length).toBe(1);
      expect(externes[0].startsWith("https://wa.me/?text=")).toBe(true);
    } finally {
      await c2.close().catch(() => undefined);
      hote.arreter();
      rmSync(hote.dossier, { recursive: true, force: true });
    }
  });
});
