// Settings, encrypted backups and training in a real browser, on the owner's device: the identity
// saved and shown on the home screen and in a record sheet PDF, "Retour au manuscrit", a backup
// exported then restored into another profile, the pass-phrase dialogue's refusal and the back
// request, practice records kept apart, and an evaluation that unlocks a certificate PDF.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { crc32, deflateSync } from "node:zlib";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { construireFiche } from "../documents/modele/document";
import { descriptionPdf } from "../documents/pdf/description";
import { rendreBase64 } from "../documents/pdf/exporter";
import { CATALOGUE } from "../socle/registres/catalogue";
import { fusionnerStructure, type Structure } from "../socle/registres/structure";
import { espace, formulaire, ouvrirModule } from "./module-pages";
import {
  capture,
  creerProprietaire,
  demarrerServeur,
  DOSSIER_CAPTURES,
  environnement,
  insererDansBase,
  ouvrir,
  PROPRIETAIRE,
  proprietaireAvecExemples,
  type Serveur,
} from "./outils";

let env: Awaited<ReturnType<typeof environnement>>;
let contexte: BrowserContext;
let page: Page;
let dossier: string;

const ORGANISME = "Crèche Les Manguiers";
const SIGNATAIRE = "Mireille Nkounkou";
const PHRASE = "carnet de Nala 2026";
const module1 = CATALOGUE[0];

beforeAll(async () => {
  dossier = mkdtempSync(join(tmpdir(), "kalixo-parametres-"));
  env = await environnement();
  ({ contexte, page } = await proprietaireAvecExemples(env.navigateur, env.serveur.url));
});
afterAll(async () => {
  await contexte?.close().catch(() => undefined);
  await env?.fermer();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

function aujourdhui(): string {
  const d = new Date();
  return `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
}

/** A plain RGB PNG of the given size: a navy stroke on white. */
function png(largeur: number, hauteur: number): Buffer {
  const bloc = (type: string, donnees: Buffer) => {
    const longueur = Buffer.alloc(4);
    longueur.writeUInt32BE(donnees.length);
    const corps = Buffer.concat([Buffer.from(type, "ascii"), donnees]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(corps) >>> 0);
    return Buffer.concat([longueur, corps, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(largeur, 0);
  ihdr.writeUInt32BE(hauteur, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const lignes = Buffer.alloc((largeur * 3 + 1) * hauteur, 255);
  for (let y = 0; y < hauteur; y++) {
    lignes[y * (largeur * 3 + 1)] = 0;
    const x = Math.round((y / hauteur) * (largeur - 1));
    lignes.set([29, 63, 145], y * (largeur * 3 + 1) + 1 + x * 3);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), bloc("IHDR", ihdr), bloc("IDAT", deflateSync(lignes)), bloc("IEND", Buffer.alloc(0))]);
}

/** pdftotext of a file, spaces made plain. */
function textePdf(chemin: string): string {
  return execFileSync("pdftotext", ["-layout", chemin, "-"], { encoding: "utf8" }).replace(/[\u00a0\u202f]/g, " ");
}

/** What the page's database holds in a store (the application opened it beforehand). */
async function lireStore<T>(p: Page, store: string): Promise<T[]> {
  return p.evaluate(async (store) => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open("kalixo_com_kalixo_nidora");
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const lignes = await new Promise<unknown[]>((ok, ko) => {
      const r = db.transaction(store, "readonly").objectStore(store).getAll();
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    db.close();
    return lignes;
  }, store) as Promise<T[]>;
}

async function structureStockee(p: Page): Promise<Structure & { [cle: string]: unknown }> {
  const lignes = await lireStore<{ cle: string; valeur: unknown }>(p, "parametres");
  return lignes.find((l) => l.cle === "structure")?.valeur as Structure & { [cle: string]: unknown };
}

/**
 * The record sheet PDF of the first vaccination, drawn by the documents' own model and writer over
 * the identity and the record the page stored.
 */
async function fichePdf(p: Page, nom: string): Promise<string> {
  const structure = fusionnerStructure(await structureStockee(p));
  const [record] = (await lireStore<Record<string, unknown>>(p, module1.table)).filter((r) => r.est_formation !== true);
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(await rendreBase64(descriptionPdf(construireFiche(module1, record, structure, "portrait"))), "base64"));
  return textePdf(chemin);
}

const accueil = (p: Page, organisme: string) => p.getByRole("heading", { name: `Tableau de bord — ${organisme}` });
const message = (p: Page) => p.locator(".parametres-message");
const dialogueExport = (p: Page) => p.getByRole("dialog", { name: "Exporter une sauvegarde chiffrée" });
const dialogueRestauration = (p: Page) => p.getByRole("dialog", { name: "Restaurer une sauvegarde chiffrée" });

async function ouvrirParametres(p: Page): Promise<void> {
  await p.getByRole("button", { name: "Paramètres" }).first().click();
  await p.getByRole("heading", { name: "Identité de votre entreprise et documents A4" }).waitFor();
}

/** Home counts: the total and each module's badge. */
async function compteurs(p: Page): Promise<{ total: string; modules: string[] }> {
  await p.getByRole("button", { name: "Accueil" }).first().click();
  const total = (await p.locator(".indicateur").filter({ hasText: "Total enregistrements" }).locator(".indicateur-valeur").textContent()) ?? "";
  return { total, modules: await p.locator(".acces-module .badge-compte").allTextContents() };
}

describe("settings and organisation identity", () => {
  it("saves the identity (keeping keys the form does not edit), shows it at home and in a sheet PDF; the images leave for the blank zone on 'Retour au manuscrit'", async () => {
    // A baby profile stored by an earlier version, beside the wizard's identity.
    await insererDansBase(page, "parametres", [{ cle: "structure", valeur: { ...(await structureStockee(page)), bebePrenom: "Nala", bebeSexe: "F" } }]);
    await page.reload();
    await accueil(page, PROPRIETAIRE.nomOrganisme).waitFor();
    await ouvrirParametres(page);

    await page.getByRole("textbox", { name: "Entreprise", exact: true }).fill(ORGANISME);
    await page.getByLabel("Pays & devise").selectOption({ label: "République démocratique du Congo (+243 — CDF)" });
    expect(await page.getByLabel("Mentions en-tête A4").inputValue()).toBe("République démocratique du Congo\nDevise : CDF (CDF)");
    await page.getByRole("textbox", { name: "Fonction", exact: true }).fill("Directrice");
    await page.getByRole("textbox", { name: "Signataire", exact: true }).fill(SIGNATAIRE);
    await page.getByRole("button", { name: "Enregistrer l'identité" }).click();
    await expect.poll(() => message(page).textContent()).toBe("Identité et préférences documentaires enregistrées.Fermer");

    // Signature and stamp: a file chooser limited to the three image types, a preview, the box ticked.
    const png1 = join(dossier, "signature.png");
    writeFileSync(png1, png(300, 150));
    for (const [bouton, caseACocher, apercu] of [
      ["Importer ma signature", "Apposer ma signature", "Signature importée"],
      ["Importer mon cachet", "Apposer mon cachet", "Cachet importé"],
    ] as const) {
      const [choix] = await Promise.all([page.waitForEvent("filechooser"), page.getByRole("button", { name: bouton }).click()]);
      expect(await choix.element().getAttribute("accept")).toBe("image/png,image/jpeg,image/webp");
      await choix.setFiles(png1);
      await expect.poll(() => message(page).textContent()).toBe("Visuel importé et activé pour vos documents A4.Fermer");
      expect(await page.getByRole("img", { name: apercu }).getAttribute("src")).toMatch(/^data:image\/png;base64,/);
      expect(await page.getByRole("checkbox", { name: caseACocher }).isChecked()).toBe(true);
    }
    await capture(page, "parametres-1280");
    await page.getByRole("heading", { name: "Orientation par défaut des impressions et exports PDF" }).scrollIntoViewIfNeeded();
    await capture(page, "parametres-1280-orientation");

    const stockee = await structureStockee(page);
    expect(stockee).toMatchObject({ nomOrganisme: ORGANISME, paysCode: "CD", devise: "CDF", signataireNom: SIGNATAIRE, bebePrenom: "Nala", bebeSexe: "F", apposerSignature: true, apposerCachet: true });
    const journal = await lireStore<{ action: string; cible: string; details: string }>(page, "journal");
    // Journal rows come back in key order (random ids): look for the entry, not the last row.
    expect(journal.filter((j) => j.action === "MAJ_PARAMETRES" && j.details === ORGANISME).map((j) => j.cible)).toContain("structure");

    // Home screen, also after a reload (read back from the database).
    await page.getByRole("button", { name: "Accueil" }).first().click();
    await accueil(page, ORGANISME).waitFor();
    await page.reload();
    await accueil(page, ORGANISME).waitFor();
    expect(await page.locator(".accueil-ligne").textContent()).toContain("République démocratique du Congo · CDF");

    const signe = await fichePdf(page, "fiche-signee.pdf");
    expect(signe).toContain(ORGANISME);
    expect(signe).toContain("Directrice");
    expect(signe).toContain(SIGNATAIRE);
    expect(signe).toContain("Signature importée");
    expect(signe).not.toContain("Signature et cachet");

    await ouvrirParametres(page);
    await page.getByRole("button", { name: "Retour au manuscrit" }).click();
    await expect.poll(() => message(page).textContent()).toBe(
      "Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.Fermer",
    );
    expect(await page.getByRole("checkbox", { name: "Apposer ma signature" }).isChecked()).toBe(false);
    expect(await page.getByRole("checkbox", { name: "Apposer mon cachet" }).isChecked()).toBe(false);
    const manuscrit = await structureStockee(page);
    expect(manuscrit.signatureDataUrl).toBe(stockee.signatureDataUrl);
    expect(manuscrit.cachetDataUrl).toBe(stockee.cachetDataUrl);
    const vierge = await fichePdf(page, "fiche-manuscrit.pdf");
    expect(vierge).toContain("Signature et cachet");
    expect(vierge).not.toContain("Signature importée");
    expect(vierge).toContain(SIGNATAIRE);
  });

  it("remembers the three document orientations and the form display, at desktop and phone widths", async () => {
    await ouvrirParametres(page);
    const groupes = page.getByRole("group", { name: /^(Fiches individuelles|États récapitulatifs & tableaux|Fiches vierges terrain \(PDF\))$/ });
    expect(await groupes.evaluateAll((g) => g.map((e) => e.getAttribute("aria-label")))).toEqual([
      "Fiches individuelles",
      "États récapitulatifs & tableaux",
      "Fiches vierges terrain (PDF)",
    ]);
    await page.getByRole("group", { name: "Fiches individuelles" }).getByRole("radio", { name: "Paysage" }).click();
    await expect.poll(() => message(page).textContent()).toBe("Orientation des fiches individuelles enregistrée : Paysage.Fermer");
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("kalixo-doc-orientation-v1"))) ?? "{}").fiche).toBe("landscape");

    const hauteur = page.getByRole("slider", { name: "Hauteur (44 px)" });
    await hauteur.focus();
    await page.keyboard.press("ArrowRight");
    await page.getByRole("slider", { name: "Hauteur (45 px)" }).waitFor();
    expect(await page.evaluate(() => document.documentElement.style.getPropertyValue("--hauteur-champ"))).toBe("45px");

    // Opened again: the memory is read anew.
    await page.getByRole("button", { name: "Accueil" }).first().click();
    await ouvrirParametres(page);
    expect(await page.getByRole("group", { name: "Fiches individuelles" }).getByRole("radio", { name: "Paysage" }).getAttribute("aria-checked")).toBe("true");
    await page.getByRole("button", { name: "Rétablir les recommandations (Portrait / Paysage)" }).click();
    await expect.poll(() => page.getByRole("group", { name: "Fiches individuelles" }).getByRole("radio", { name: "Portrait" }).getAttribute("aria-checked")).toBe("true");
    await page.getByRole("button", { name: "Rétablir les valeurs par défaut" }).click();
    await page.getByRole("slider", { name: "Hauteur (44 px)" }).waitFor();

    await page.setViewportSize({ width: 360, height: 740 });
    await page.getByRole("link", { name: "Identité" }).waitFor();
    for (const lien of ["Visuels A4", "Orientation", "Affichage"]) await page.getByRole("link", { name: lien }).waitFor();
    await page.getByRole("slider", { name: "Hauteur (40 dp)" }).waitFor();
    await capture(page, "parametres-360");
    await page.getByRole("link", { name: "Affichage" }).click();
    const affichage = page.getByRole("heading", { name: "Affichage des formulaires, sauvegardes chiffrées et exemples" });
    await expect.poll(() => affichage.evaluate((h) => Math.round(h.getBoundingClientRect().top))).toBeLessThan(200);
    await page.waitForTimeout(400);
    await capture(page, "parametres-360-affichage");
    await page.setViewportSize({ width: 800, height: 1000 });
    await page.getByRole("heading", { name: "Logo, signature et cachet client sur vos documents A4 (UNI-17)" }).scrollIntoViewIfNeeded();
    await capture(page, "parametres-800-visuels");
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.getByRole("slider", { name: "Hauteur (44 px)" }).waitFor();
  });

  it("stores a phone photo upright and without its EXIF data (position included)", async () => {
    // A 40 × 20 JPEG drawn by the browser (left half red, right half blue), then given an EXIF
    // segment as a camera writes it: orientation 6 (turn a quarter clockwise) and a position text.
    const jpegBase64 = await page.evaluate(() => {
      const toile = document.createElement("canvas");
      toile.width = 40;
      toile.height = 20;
      const ctx = toile.getContext("2d")!;
      ctx.fillStyle = "#ff0000";
      ctx.fillRect(0, 0, 20, 20);
      ctx.fillStyle = "#0000ff";
      ctx.fillRect(20, 0, 20, 20);
      return toile.toDataURL("image/jpeg", 0.95).split(",")[1];
    });
    const jpeg = Buffer.from(jpegBase64, "base64");
    const position = Buffer.from("GPS 4.2634S 15.2429E\0", "latin1");
    const entree = (etiquette: number, type: number, nombre: number, valeur: Buffer) => {
      const e = Buffer.alloc(12);
      e.writeUInt16BE(etiquette, 0);
      e.writeUInt16BE(type, 2);
      e.writeUInt32BE(nombre, 4);
      valeur.copy(e, 8);
      return e;
    };
    const decalageTexte = 8 + 2 + 2 * 12 + 4;
    const decalage = Buffer.alloc(4);
    decalage.writeUInt32BE(decalageTexte);
    const tiff = Buffer.concat([
      Buffer.from([0x4d, 0x4d, 0, 42, 0, 0, 0, 8, 0, 2]),
      entree(0x0112, 3, 1, Buffer.from([0, 6, 0, 0])),
      entree(0x010e, 2, position.length, decalage),
      Buffer.alloc(4),
      position,
    ]);
    const app1 = Buffer.concat([Buffer.from([0xff, 0xe1, 0, 0]), Buffer.from("Exif\0\0", "latin1"), tiff]);
    app1.writeUInt16BE(app1.length - 2, 2);
    const photo = Buffer.concat([jpeg.subarray(0, 2), app1, jpeg.subarray(2)]);
    const chemin = join(dossier, "photo-telephone.jpg");
    writeFileSync(chemin, photo);

    await ouvrirParametres(page);
    const [choix] = await Promise.all([page.waitForEvent("filechooser"), page.getByRole("button", { name: "Importer mon logo" }).click()]);
    await choix.setFiles(chemin);
    await expect.poll(() => message(page).textContent()).toBe("Visuel importé et activé pour vos documents A4.Fermer");
    const url = String((await structureStockee(page)).logoDataUrl);
    expect(url).toMatch(/^data:image\/jpeg;base64,/);
    const stocke = Buffer.from(url.split(",")[1], "base64");
    expect(stocke.includes(Buffer.from("Exif", "latin1"))).toBe(false);
    expect(stocke.includes(Buffer.from("GPS", "latin1"))).toBe(false);
    expect(stocke.equals(photo)).toBe(false);
    // Upright: 20 wide and 40 high, the red half on top.
    const lu = await page.evaluate(async (u) => {
      const image = new Image();
      image.src = u;
      await image.decode();
      const toile = document.createElement("canvas");
      toile.width = image.naturalWidth;
      toile.height = image.naturalHeight;
      const ctx = toile.getContext("2d")!;
      ctx.drawImage(image, 0, 0);
      return { largeur: image.naturalWidth, hauteur: image.naturalHeight, haut: [...ctx.getImageData(10, 5, 1, 1).data], bas: [...ctx.getImageData(10, 35, 1, 1).data] };
    }, url);
    expect({ largeur: lu.largeur, hauteur: lu.hauteur }).toEqual({ largeur: 20, hauteur: 40 });
    expect(lu.haut[0]).toBeGreaterThan(200);
    expect(lu.haut[2]).toBeLessThan(60);
    expect(lu.bas[2]).toBeGreaterThan(200);
    expect(lu.bas[0]).toBeLessThan(60);
  });
});

describe("encrypted backup", () => {
  let fichier = "";

  it("refuses a short pass phrase and two different phrases, closes on the back request, then saves one encrypted file", async () => {
    await ouvrirParametres(page);
    await page.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }).click();
    const d = dialogueExport(page);
    await d.getByLabel(/^Phrase secrète/).fill("court");
    await d.getByRole("button", { name: "Chiffrer et enregistrer" }).click();
    await expect.poll(() => d.getByRole("alert").textContent()).toBe("La phrase secrète doit contenir au moins 6 caractères.");
    // A typo in the second typing: refused, nothing saved.
    let telecharge = false;
    page.on("download", () => (telecharge = true));
    await d.getByLabel(/^Phrase secrète/).fill(PHRASE);
    await d.getByLabel("Confirmer la phrase secrète").fill(`${PHRASE.slice(0, -1)}x`);
    await d.getByRole("button", { name: "Chiffrer et enregistrer" }).click();
    await expect.poll(() => d.getByRole("alert").textContent()).toBe("Les deux phrases secrètes ne correspondent pas.");
    for (const [nom, taille] of [["360", { width: 360, height: 740 }], ["800", { width: 800, height: 1000 }], ["1200", { width: 1200, height: 800 }]] as const) {
      await page.setViewportSize(taille);
      await capture(page, `sauvegarde-export-confirmation-${nom}`);
    }
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.waitForTimeout(500);
    expect(telecharge).toBe(false);

    // One back request closes the dialogue and nothing else: the settings screen stays.
    await page.evaluate(() => window.dispatchEvent(new Event("kalixo-back")));
    await d.waitFor({ state: "detached" });
    expect(await page.getByRole("heading", { name: "Identité de votre entreprise et documents A4" }).isVisible()).toBe(true);

    await page.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }).click();
    await dialogueExport(page).getByLabel(/^Phrase secrète/).fill(PHRASE);
    await dialogueExport(page).getByLabel("Confirmer la phrase secrète").fill(PHRASE);
    const [telechargement] = await Promise.all([
      page.waitForEvent("download", { timeout: 60_000 }),
      dialogueExport(page).getByRole("button", { name: "Chiffrer et enregistrer" }).click(),
    ]);
    expect(telechargement.suggestedFilename()).toMatch(/^ndr-sauvegarde-\d{13}\.kalixo\.json$/);
    fichier = join(dossier, telechargement.suggestedFilename());
    await telechargement.saveAs(fichier);
    await dialogueExport(page).waitFor({ state: "detached" });
    await expect.poll(() => message(page).textContent()).toMatch(/^Sauvegarde chiffrée AES-256-GCM créée\. /);
    // The confirmation is brought into view below the pinned header, not behind it.
    await expect
      .poll(async () => {
        const [m, h] = await Promise.all([message(page).boundingBox(), page.locator("header.entete").boundingBox()]);
        return m !== null && h !== null && m.y >= h.y + h.height - 0.5 && m.y + m.height <= page.viewportSize()!.height;
      })
      .toBe(true);

    const texte = readFileSync(fichier, "utf8");
    const enveloppe = JSON.parse(texte);
    expect(Object.keys(enveloppe)).toEqual(["version", "algorithme", "kdf", "iterations", "sel", "iv", "donnees"]);
    expect(enveloppe).toMatchObject({ version: 1, algorithme: "AES-256-GCM", kdf: "PBKDF2-SHA-256", iterations: 600000 });
    expect(texte).toBe(JSON.stringify(enveloppe, null, 2));
    expect(texte).not.toContain(ORGANISME);
  });

  it("restores into a fresh profile on another origin: wrong pass phrase refused, then the records and the identity", async () => {
    expect(fichier).not.toBe("");
    const source = await compteurs(page);
    const codes = (await lireStore<{ code_vaccin: string }>(page, module1.table)).map((r) => r.code_vaccin).sort();

    const autre: Serveur = await demarrerServeur();
    const { contexte: c2, page: p2 } = await ouvrir(env.navigateur, autre.url, "bureau");
    try {
      expect(new URL(autre.url).origin).not.toBe(new URL(env.serveur.url).origin);
      await creerProprietaire(p2, { identifiant: "tantine", pin: "135790", nomOrganisme: "Maison neuve" });
      expect((await compteurs(p2)).total).toBe("0");
      await ouvrirParametres(p2);

      const [choix] = await Promise.all([p2.waitForEvent("filechooser"), p2.getByRole("button", { name: "Restaurer sauvegarde" }).click()]);
      expect(await choix.element().getAttribute("accept")).toBe("application/json,.json");
      await choix.setFiles(fichier);
      const d = dialogueRestauration(p2);
      await d.getByLabel(/^Phrase secrète/).fill(`${PHRASE} `);
      await d.getByRole("button", { name: "Déchiffrer et restaurer" }).click();
      await expect.poll(() => d.getByRole("alert").textContent(), { timeout: 60_000 }).toBe("Phrase secrète incorrecte ou fichier de sauvegarde invalide.");
      expect(await d.isVisible()).toBe(true);
      expect((await lireStore(p2, module1.table)).length).toBe(0);

      await d.getByLabel(/^Phrase secrète/).fill(PHRASE);
      expect(await d.getByRole("alert").count()).toBe(0);
      await d.getByRole("button", { name: "Déchiffrer et restaurer" }).click();
      const total = Number(source.total);
      // Decrypted: the counts, and nothing written on "Annuler".
      const annonce = `La restauration remplacera 0 fiche(s) actuelle(s) par ${total} fiche(s) de la sauvegarde.`;
      await d.getByText(annonce).waitFor({ timeout: 60_000 });
      for (const [nom, taille] of [["360", { width: 360, height: 740 }], ["800", { width: 800, height: 1000 }], ["1200", { width: 1200, height: 800 }]] as const) {
        await p2.setViewportSize(taille);
        await capture(p2, `sauvegarde-restauration-confirmation-${nom}`);
      }
      await p2.setViewportSize({ width: 1280, height: 800 });
      await d.getByRole("button", { name: "Annuler" }).click();
      await d.waitFor({ state: "detached" });
      expect((await lireStore(p2, module1.table)).length).toBe(0);
      expect((await lireStore<{ action: string }>(p2, "journal")).filter((j) => j.action === "RESTAURATION_SAUVEGARDE")).toEqual([]);

      const [choix2] = await Promise.all([p2.waitForEvent("filechooser"), p2.getByRole("button", { name: "Restaurer sauvegarde" }).click()]);
      await choix2.setFiles(fichier);
      await d.getByLabel(/^Phrase secrète/).fill(PHRASE);
      await d.getByRole("button", { name: "Déchiffrer et restaurer" }).click();
      await d.getByText(annonce).waitFor({ timeout: 60_000 });
      await d.getByRole("button", { name: "Restaurer", exact: true }).click();
      await d.waitFor({ state: "detached", timeout: 60_000 });
      await expect.poll(() => message(p2).textContent()).toBe(`Sauvegarde restaurée : 5 module(s), ${total} fiche(s).Fermer`);
      // The form shows the restored identity (a later save keeps it).
      expect(await p2.getByRole("textbox", { name: "Entreprise", exact: true }).inputValue()).toBe(ORGANISME);
      expect(await p2.getByRole("textbox", { name: "Signataire", exact: true }).inputValue()).toBe(SIGNATAIRE);
      expect(await p2.getByRole("img", { name: "Signature importée" }).getAttribute("src")).toMatch(/^data:image\/png;base64,/);

      expect(await compteurs(p2)).toEqual(source);
      await accueil(p2, ORGANISME).waitFor();
      expect((await lireStore<{ code_vaccin: string }>(p2, module1.table)).map((r) => r.code_vaccin).sort()).toEqual(codes);
      await ouvrirModule(p2, module1.id);
      for (const code of codes) await espace(p2, module1.id).ligne(code).first().waitFor();
      const journal = await lireStore<{ action: string; cible: string; details: string; utilisateur: string }>(p2, "journal");
      const restaurations = journal.filter((j) => j.action === "RESTAURATION_SAUVEGARDE");
      expect(restaurations).toHaveLength(1);
      expect(restaurations[0]).toMatchObject({ cible: "base_locale", details: `tables=5;lignes=${total}`, utilisateur: "tantine" });
    } finally {
      await c2.close().catch(() => undefined);
      await autre.fermer();
    }
  });
});

describe("training", () => {
  it("keeps practice records out of the lists and the counts, and grades an evaluation that unlocks a certificate PDF", async () => {
    const avant = await compteurs(page);
    const reels = await espaceCompte(page);

    await page.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Formation" }).click();
    await page.getByRole("heading", { name: /^Formation officielle — / }).waitFor();
    const apprenant = PROPRIETAIRE.signataireNom!;
    await page.getByText(`Apprenant : ${apprenant} · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).`).waitFor();

    // Practice: the workspace opens on training records only.
    const carte = page.getByRole("region", { name: module1.nom });
    await carte.getByRole("button", { name: "S'entraîner en mode formation" }).click();
    const e = espace(page, module1.id);
    await e.titre.waitFor();
    await page.getByRole("button", { name: "Revenir au mode opérationnel" }).waitFor();
    await expect.poll(() => e.lignes.count()).toBe(0);
    await e.ajouter.click();
    const f = formulaire(page);
    await f.champ("centre_sante").fill("Salle d'entraînement");
    await f.champ("numero_lot").fill("LOT-ENTR");
    await f.champ("quantite").fill("1");
    await f.champ("prix_unitaire").fill("1000");
    await f.champ("montant_verse").fill("1000");
    await f.enregistrer.click();
    await expect.poll(() => e.compte.textContent()).toMatch(/^1 élément/);
    await e.ligne("Salle d'entraînement").waitFor();

    await page.getByRole("button", { name: "Revenir au mode opérationnel" }).click();
    await page.getByRole("button", { name: "Revenir au mode opérationnel" }).waitFor({ state: "detached" });
    await expect.poll(() => e.compte.textContent()).toBe(reels);
    expect(await e.ligne("Salle d'entraînement").count()).toBe(0);
    expect(await compteurs(page)).toEqual(avant);
    const pratique = (await lireStore<{ est_formation: boolean; centre_sante: string }>(page, module1.table)).filter((r) => r.est_formation);
    expect(pratique.map((r) => r.centre_sante)).toEqual(["Salle d'entraînement"]);

    await page.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Formation" }).click();
    await expect.poll(() => carte.textContent()).toContain("Fiches d'entraînement créées : 1 · Note : À évaluer");
    expect(await carte.getByText("À commencer").count()).toBe(1);
    await capture(page, "formation-1280");

    // Evaluation: all five answers asked first, then graded.
    await carte.getByRole("button", { name: "Passer l'évaluation (/20)" }).click();
    const evaluation = page.getByRole("dialog", { name: `Évaluation vérifiée — ${module1.nom} (notée sur 20)` });
    await evaluation.getByRole("button", { name: "Corriger et noter (/20)" }).click();
    await expect.poll(() => evaluation.getByRole("alert").textContent()).toBe("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
    const justes = [0, 1, 1, 0, 1];
    for (let i = 0; i < 5; i++) {
      const question = evaluation.getByRole("group", { name: new RegExp(`^Question ${i + 1}/5 — `) });
      await question.getByRole("radio").nth(justes[i]).check();
    }
    await capture(page, "formation-evaluation-1280");
    await evaluation.getByRole("button", { name: "Corriger et noter (/20)" }).click();
    await evaluation.waitFor({ state: "detached" });
    await page.getByText(`Évaluation réussie pour « ${module1.nom} » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !`).waitFor();
    await expect.poll(() => carte.textContent()).toContain("Note : 20/20");
    expect(await carte.getByText("Réussi", { exact: true }).count()).toBe(1);
    await page.getByText(`Apprenant : ${apprenant} · Progression : 1 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).`).waitFor();
    const [resultat] = await lireStore<{ id: string; note: number; etat: string; reference: string; date_reussite: string }>(page, "formation");
    expect(resultat).toMatchObject({ id: `${apprenant}::${module1.id}`, note: 20, etat: "reussi", date_reussite: aujourdhui() });
    expect(resultat.reference).toMatch(/^CERT-NDR-MODULE1-\d{4}$/);

    // Certificate: preview, then the PDF file.
    await carte.getByRole("button", { name: "Certificat officiel" }).click();
    const titre = page.getByRole("dialog", { name: "Titre officiel KALIXO" });
    await titre.getByRole("heading", { name: "Certificat de réussite KALIXO" }).waitFor();
    await titre.getByText(`Réf. : ${resultat.reference}`).waitFor();
    await capture(page, "formation-certificat-1280");
    const [telechargement] = await Promise.all([
      page.waitForEvent("download", { timeout: 60_000 }),
      titre.getByRole("button", { name: "Télécharger en PDF officiel" }).click(),
    ]);
    expect(telechargement.suggestedFilename()).toBe(`Certificat-KALIXO-${resultat.reference}.pdf`);
    const chemin = join(dossier, telechargement.suggestedFilename());
    await telechargement.saveAs(chemin);
    const texte = textePdf(chemin).replace(/\s+/g, " ");
    expect(texte).toContain("CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE");
    expect(texte).toContain(apprenant);
    expect(texte).toContain(`« ${module1.nom} »`);
    expect(texte).toContain(`Réussite : ${aujourdhui()}`);
    expect(texte).toContain(`Fait à Brazzaville, le ${aujourdhui()}`);
    execFileSync("pdftoppm", ["-png", "-r", "72", "-singlefile", chemin, join(DOSSIER_CAPTURES, "formation-certificat-pdf")]);
  });
});

/** The workspace's count line of the first module, in operational mode. */
async function espaceCompte(p: Page): Promise<string> {
  await ouvrirModule(p, module1.id);
  const e = espace(p, module1.id);
  await e.titre.waitFor();
  await expect.poll(() => e.compte.textContent()).toMatch(/éléments?/);
  return (await e.compte.textContent()) ?? "";
}
