// What a family meets first, in a real browser: WebP logo, signature and stamp in every PDF (record
// sheet, statement, blank form, growth chart), the child named on documents with decimals in French,
// a number field replaced by typing after Tab, and the team screen's QR caption and PIN paste.
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Download, Page } from "playwright-core";
import {
  capture,
  DOSSIER_CAPTURES,
  environnement,
  FORMATS,
  insererDansBase,
  PROPRIETAIRE,
  proprietaireAvecExemples,
} from "./outils";
import { espace, formulaire, ouvrirModule } from "./module-pages";

let env: Awaited<ReturnType<typeof environnement>>;
let contexte: BrowserContext;
let page: Page;

beforeAll(async () => {
  env = await environnement();
  ({ contexte, page } = await proprietaireAvecExemples(env.navigateur, env.serveur.url));
});
afterAll(async () => {
  await contexte?.close().catch(() => undefined);
  await env?.fermer();
});

function poppler(outil: string, args: string[]): string {
  const r = spawnSync(outil, args, { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`${outil} : ${r.stderr}`);
  return r.stdout;
}

/** The images drawn in a PDF (their masks left aside), as "width×height", read back by pdfimages. */
function imagesPdf(chemin: string): string[] {
  return poppler("pdfimages", ["-list", chemin])
    .split("\n")
    .slice(2)
    .map((l) => l.trim().split(/\s+/))
    .filter((c) => c[2] === "image")
    .map((c) => `${c[3]}×${c[4]}`)
    .sort();
}

const textePdf = (chemin: string) => poppler("pdftotext", ["-layout", chemin, "-"]).replace(/[\u00a0\u202f]/g, " ");

async function telecharger(p: Page, action: () => Promise<unknown>): Promise<string> {
  const [d] = await Promise.all([p.waitForEvent("download"), action()]) as [Download, unknown];
  return d.path();
}

/** The stored identity, read from the page's database. */
async function structureStockee(p: Page): Promise<Record<string, unknown>> {
  return p.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open("kalixo_com_kalixo_nidora");
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const ligne = await new Promise<{ valeur: Record<string, unknown> }>((ok, ko) => {
      const r = db.transaction("parametres").objectStore("parametres").get("structure");
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    db.close();
    return ligne.valeur;
  });
}

/** A WebP image drawn by the page itself: a navy frame and a gold disc on white. */
function webp(p: Page, largeur: number, hauteur: number): Promise<string> {
  return p.evaluate(
    ({ largeur, hauteur }) => {
      const toile = document.createElement("canvas");
      toile.width = largeur;
      toile.height = hauteur;
      const c = toile.getContext("2d")!;
      c.fillStyle = "#ffffff";
      c.fillRect(0, 0, largeur, hauteur);
      c.strokeStyle = "#1D3F91";
      c.lineWidth = 10;
      c.strokeRect(5, 5, largeur - 10, hauteur - 10);
      c.fillStyle = "#E8A808";
      c.beginPath();
      c.arc(largeur / 2, hauteur / 2, Math.min(largeur, hauteur) / 4, 0, Math.PI * 2);
      c.fill();
      return toile.toDataURL("image/webp", 0.9);
    },
    { largeur, hauteur },
  );
}

describe("documents with WebP images and the child's name", () => {
  const LOGO = "300×150";
  const SIGNATURE = "400×200";
  const CACHET = "240×240";

  it("puts the WebP logo, signature and stamp in the record sheet, statement, blank form and growth chart PDFs, with the child line and decimals in French", async () => {
    const [logo, signature, cachet] = [await webp(page, 300, 150), await webp(page, 400, 200), await webp(page, 240, 240)];
    for (const image of [logo, signature, cachet]) expect(image.startsWith("data:image/webp;base64,")).toBe(true);
    const structure = {
      ...(await structureStockee(page)),
      afficherLogo: true,
      apposerSignature: true,
      apposerCachet: true,
      logoDataUrl: logo,
      signatureDataUrl: signature,
      cachetDataUrl: cachet,
      bebePrenom: "Nala",
      bebeNaissance: "12/05/2026",
      bebeSexe: "F",
    };
    await insererDansBase(page, "parametres", [{ cle: "structure", valeur: structure }]);
    await page.reload();
    await page.getByRole("heading", { name: `Tableau de bord — ${PROPRIETAIRE.nomOrganisme}` }).waitFor();
    const enfant = "Enfant : Nala · né(e) le 12/05/2026";

    // Record sheet: the three images, the child, the measurements with a decimal comma.
    await ouvrirModule(page, "module2");
    const e = espace(page, "module2");
    await e.recherche.fill("CRO-NDR-003");
    await e.ligne("CRO-NDR-003").getByRole("button", { name: "Ouvrir" }).click();
    expect(await page.locator(".fiche-carte").getByText("7,8", { exact: true }).count()).toBe(1);
    const fiche = await telecharger(page, () => page.locator(".fiche-actions").getByRole("button", { name: "Exporter PDF" }).click());
    expect(imagesPdf(fiche)).toEqual([LOGO, SIGNATURE, CACHET].sort());
    const texteFiche = textePdf(fiche);
    expect(texteFiche).toContain(enfant);
    expect(texteFiche).toMatch(/Poids \(kg\)\s+7,8\b/);
    expect(texteFiche).toMatch(/Taille \(cm\)\s+67,5\b/);
    expect(texteFiche).toContain("Signature importée");
    expect(texteFiche).not.toContain("Signature et cachet");
    mkdirSync(DOSSIER_CAPTURES, { recursive: true });
    poppler("pdftoppm", ["-png", "-r", "60", "-f", "1", "-l", "1", fiche, join(DOSSIER_CAPTURES, "finitions-fiche-webp")]);
    await page.getByRole("button", { name: "Retour à la liste" }).click();

    // Statement, from the A4 viewer: the same in the viewer and in its PDF.
    await e.recherche.fill("");
    await page.locator(".espace-outils").getByRole("button", { name: "Aperçu" }).click();
    const vue = page.getByRole("dialog", { name: /^Aperçu A4 : / });
    await vue.getByText(enfant).waitFor();
    expect(await vue.getByRole("cell", { name: "7,8", exact: true }).count()).toBe(1);
    expect(await vue.getByRole("img", { name: "Cachet" }).count()).toBe(1);
    await capture(page, "finitions-apercu-etat-webp");
    const etat = await telecharger(page, () => vue.getByRole("button", { name: /^PDF \(/ }).click());
    expect(imagesPdf(etat)).toEqual([LOGO, SIGNATURE, CACHET].sort());
    const texteEtat = textePdf(etat);
    expect(texteEtat).toContain(enfant);
    expect(texteEtat).toMatch(/\b7,8\b/);
    expect(texteEtat).not.toMatch(/\b7\.8\b/);
    await vue.getByRole("button", { name: "Fermer l'aperçu et revenir" }).click();

    // Blank form: not signed, so the logo alone; the child is named.
    const vierge = await telecharger(page, () => page.locator(".espace-outils").getByRole("button", { name: "Fiche vierge" }).click());
    expect(imagesPdf(vierge)).toEqual([LOGO]);
    expect(textePdf(vierge)).toContain(enfant);

    // Growth chart: the documents' header with the logo.
    await page.locator(".espace-outils").getByRole("button", { name: "Courbes OMS" }).click();
    await page.getByRole("heading", { level: 1, name: "Courbes de croissance OMS — Nala" }).waitFor();
    const courbes = await telecharger(page, () => page.getByRole("button", { name: "Exporter PDF" }).click());
    expect(imagesPdf(courbes)).toEqual([LOGO]);
  });
});

describe("number entry by keyboard", () => {
  it("Tab into a filled weight selects it, so '4,2' replaces it and stays after leaving; a click places the caret", async () => {
    await ouvrirModule(page, "module2");
    const e = espace(page, "module2");
    const f = formulaire(page);
    await e.recherche.fill("CRO-NDR-002");
    await e.ligne("CRO-NDR-002").getByRole("button", { name: "Ouvrir" }).click();
    await page.locator(".fiche-actions").getByRole("button", { name: "Modifier" }).click();
    const poids = f.champ("poids_kg");
    expect(await poids.inputValue()).toBe("6,1");

    await f.champ("age_bebe").focus();
    await page.keyboard.press("Tab");
    expect(await poids.evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await poids.evaluate((el: HTMLInputElement) => [el.value, el.selectionStart, el.selectionEnd])).toEqual(["6.1", 0, 3]);
    await page.keyboard.type("4,2");
    await page.keyboard.press("Tab");
    expect(await poids.inputValue()).toBe("4,2");
    expect(await f.erreur("poids_kg").count()).toBe(0);

    // Shift+Tab back: selected again; a click then puts the caret where the pointer is.
    await page.keyboard.press("Shift+Tab");
    expect(await poids.evaluate((el: HTMLInputElement) => [el.value, el.selectionStart, el.selectionEnd])).toEqual(["4.2", 0, 3]);
    await f.champ("age_bebe").click();
    const boite = (await poids.boundingBox())!;
    await page.mouse.click(boite.x + boite.width - 4, boite.y + boite.height / 2);
    expect(await poids.evaluate((el: HTMLInputElement) => [el.value, el.selectionStart, el.selectionEnd])).toEqual(["4.2", 3, 3]);
    await page.keyboard.type("5");
    await f.champ("age_bebe").click();
    expect(await poids.inputValue()).toBe("4,25");

    await f.mettreAJour.click();
    await e.recherche.waitFor();
    await e.recherche.fill("CRO-NDR-002");
    await e.ligne("CRO-NDR-002").getByRole("button", { name: "Ouvrir" }).click();
    expect(await page.locator(".fiche-carte").getByText("4,25", { exact: true }).count()).toBe(1);
    await page.getByRole("button", { name: "Retour à la liste" }).click();
  });
});

describe("team screen", () => {
  it("shows the invitation's QR with one caption inside its frame, and a pasted PIN keeps its first six digits", async () => {
    await page.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Équipe" }).click();
    await page.getByRole("heading", { name: "Équipe & Wi-Fi local" }).waitFor();
    const pin = page.getByLabel("PIN (6 chiffres) *");
    await pin.focus();
    await page.keyboard.insertText("12a34b5678");
    expect(await pin.inputValue()).toBe("123456");

    await page.getByLabel("Nom complet *").fill("Mamie Jeanne");
    await page.getByLabel("Identifiant *").fill("mamie");
    await page.getByLabel("Mot de passe *").fill("depart1");
    await page.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }).click();
    const invitation = page.getByLabel("Invitation en cours");
    await invitation.waitFor({ timeout: 60_000 });

    for (const [format, nom] of [
      ["bureau", "finitions-equipe-qr-1280"],
      ["telephone", "finitions-equipe-qr-360"],
    ] as const) {
      await page.setViewportSize(FORMATS[format]);
      const qr = invitation.getByRole("img", { name: /^Code QR : / });
      await page.getByText("Scanner pour rejoindre").scrollIntoViewIfNeeded();
      expect(await page.getByText("Scanner pour rejoindre").count()).toBe(1);
      const legende = (await page.getByText("Scanner pour rejoindre").boundingBox())!;
      const image = (await qr.boundingBox())!;
      expect(image.width).toBeCloseTo(194, 0);
      // Under the white frame, not over it, and centred on it.
      expect(legende.y).toBeGreaterThanOrEqual(image.y + image.height);
      expect(Math.abs(legende.x + legende.width / 2 - (image.x + image.width / 2))).toBeLessThan(2);
      await capture(page, nom);
    }
    await page.setViewportSize(FORMATS.bureau);
  });
});
