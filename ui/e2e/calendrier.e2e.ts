// The baby's vaccination calendar in a real browser: reached from the vaccination module's tools
// without a date of birth, the profile entered, the examples' doses read into the six contacts of a
// baby born 100 days ago, a dose recorded from its row, the PDF read back, and the home card's entry.
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { capture, DOSSIER_CAPTURES, environnement, FORMATS, PROPRIETAIRE, proprietaireAvecExemples } from "./outils";
import { espace, formulaire, ouvrirModule } from "./module-pages";

let env: Awaited<ReturnType<typeof environnement>>;
let contexte: BrowserContext;
let page: Page;

/** A local calendar date as "JJ/MM/AAAA". */
function jj(d: Date): string {
  return `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
}
const plusJours = (d: Date, n: number) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);
/** Calendar months, the day clamped to the month's last day. */
function plusMois(d: Date, n: number): Date {
  const dernier = new Date(d.getFullYear(), d.getMonth() + n + 1, 0).getDate();
  return new Date(d.getFullYear(), d.getMonth() + n, Math.min(d.getDate(), dernier));
}

function pdftotext(chemin: string): string {
  const r = spawnSync("pdftotext", ["-layout", chemin, "-"], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`pdftotext : ${r.stderr}`);
  return r.stdout.replace(/[\u00a0\u202f]/g, " ");
}
function pdfinfo(chemin: string): string {
  const r = spawnSync("pdfinfo", [chemin], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`pdfinfo : ${r.stderr}`);
  return r.stdout;
}

const aujourdhui = new Date();
const naissance = plusJours(aujourdhui, -100);

const tableau = () => page.getByRole("table");
/** Texts of each row: contact, age, due date, state (the button's text left aside). */
async function lignes(): Promise<string[][]> {
  return tableau()
    .locator("tbody tr")
    .evaluateAll((trs) =>
      trs.map((tr) => [...tr.children].map((c) => (c.querySelector(".calendrier-badge")?.textContent ?? c.firstChild?.textContent ?? "").trim())),
    );
}

beforeAll(async () => {
  env = await environnement();
  ({ contexte, page } = await proprietaireAvecExemples(env.navigateur, env.serveur.url));
});
afterAll(async () => {
  await contexte?.close().catch(() => undefined);
  await env?.fermer();
});

describe("the vaccination calendar", () => {
  it("asks for the date of birth, then dates the six contacts from it and the examples' doses", async () => {
    await ouvrirModule(page, "module1");
    await page.locator(".espace-outils").getByRole("button", { name: "Calendrier PEV" }).click();
    await page.getByRole("heading", { level: 1, name: "Calendrier vaccinal" }).waitFor();
    expect(await page.getByText("Renseignez la date de naissance de bébé pour calculer son calendrier.").count()).toBe(1);
    await capture(page, "calendrier-sans-naissance-1280");

    await page.getByRole("button", { name: "Profil de bébé" }).click();
    await page.getByRole("heading", { level: 1, name: "Courbes de croissance OMS" }).waitFor();
    await page.getByLabel("Prénom de bébé").fill("Léa");
    await page.getByRole("textbox", { name: "Date de naissance" }).fill(jj(naissance));
    await page.getByLabel("Sexe").selectOption({ label: "Fille" });
    await page.getByRole("button", { name: "Enregistrer le profil" }).click();
    await page.getByRole("heading", { level: 1, name: "Courbes de croissance OMS — Léa" }).waitFor();

    // To the calendar again, by the home card's button.
    await page.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Accueil" }).click();
    await page.getByRole("region", { name: "À venir" }).getByRole("button", { name: "Calendrier PEV" }).click();
    await page.getByRole("heading", { level: 1, name: "Calendrier vaccinal — Léa" }).waitFor();
    expect(await page.getByRole("columnheader").allTextContents()).toEqual(["Contact", "Âge", "Date prévue", "État"]);
    // The examples: BCG given with a nurse's booster on 23/06/2026, Penta 1 given with one on
    // 22/07/2026, measles scheduled on 12/02/2027. Penta 1 and 2 take the nurse's dates (Penta 2 is
    // long late); Penta 3 fell due two days ago.
    await expect.poll(lignes).toEqual([
      ["BCG + Polio 0", "Naissance", jj(naissance), "Fait le 12/05/2026"],
      ["Penta 1 + Polio 1 + PCV13 + Rota", "6 sem.", "23/06/2026", "Fait le 24/06/2026"],
      ["Penta 2 + Polio 2 + PCV13 + Rota", "10 sem.", "22/07/2026", "En retard"],
      ["Penta 3 + Polio 3 + VPI", "14 sem.", jj(plusJours(naissance, 98)), "À faire"],
      ["Rougeole 1 + Fièvre Jaune + Vit. A", "9 mois", jj(plusMois(naissance, 9)), "Programmé le 12/02/2027"],
      ["Rappel Rougeole 2 + Méningite", "15–18 mois", jj(plusMois(naissance, 15)), "À venir"],
    ]);
    // A dose may be recorded for each contact not done.
    expect(await tableau().getByRole("button", { name: "Enregistrer cette dose" }).count()).toBe(4);
    expect(await tableau().locator("tbody tr .calendrier-note").count()).toBe(2);
    // States wear the status badges' colours.
    const couleurs = await tableau()
      .locator(".calendrier-badge")
      .evaluateAll((b) => b.map((x) => getComputedStyle(x).color));
    expect(couleurs[0]).toBe("rgb(22, 101, 52)");
    expect(couleurs[2]).toBe("rgb(185, 28, 28)");
  });

  it("records a dose from its row: the form comes prefilled, and the row turns done once saved", async () => {
    const ligne = tableau().locator("tbody tr", { hasText: "Penta 3 + Polio 3 + VPI" });
    await ligne.getByRole("button", { name: "Enregistrer cette dose" }).click();
    const f = formulaire(page);
    await f.champ("nom_vaccin").waitFor();
    expect(await f.champ("nom_vaccin").inputValue()).toBe("Penta 3 + Polio 3 + VPI (14 sem.)");
    expect(await f.champ("date_injection").inputValue()).toBe(jj(aujourdhui));
    expect(await f.champ("date_rappel").inputValue()).toBe(jj(plusMois(naissance, 9)));
    expect(await f.champ("statut").inputValue()).toBe("Administré & Validé");
    await f.champ("centre_sante").fill("Centre PMI Poto-Poto");
    await f.champ("numero_lot").fill("LOT-P3");
    await f.champ("quantite").fill("1");
    await f.champ("prix_unitaire").fill("0");
    await f.champ("montant_verse").fill("0");
    await f.enregistrer.click();
    const e = espace(page, "module1");
    await expect.poll(() => e.message.first().textContent()).toMatch(/^Enregistrement créé avec succès\./);

    await page.locator(".espace-outils").getByRole("button", { name: "Calendrier PEV" }).click();
    await page.getByRole("heading", { level: 1, name: "Calendrier vaccinal — Léa" }).waitFor();
    await expect.poll(async () => (await lignes())[3][3]).toBe(`Fait le ${jj(aujourdhui)}`);
    expect(await tableau().getByRole("button", { name: "Enregistrer cette dose" }).count()).toBe(3);
  });

  it("exports the calendar as an A4 portrait PDF with the documents' header and signature", async () => {
    const [pdf] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Exporter PDF" }).click()]);
    expect(pdf.suggestedFilename()).toMatch(/^calendrier-vaccinal-\d{13}\.pdf$/);
    const chemin = await pdf.path();
    await pdf.saveAs(join(DOSSIER_CAPTURES, "calendrier-vaccinal.pdf"));
    expect(/Page size:\s+([\d.]+ x [\d.]+) pts/.exec(pdfinfo(chemin))?.[1]).toBe("595.28 x 841.89");
    const texte = pdftotext(chemin);
    expect(texte).toContain("CALENDRIER VACCINAL DE LÉA");
    expect(texte).toContain(PROPRIETAIRE.nomOrganisme);
    for (const t of ["Contact", "Date prévue", "Fait le 12/05/2026", "En retard", `Fait le ${jj(aujourdhui)}`, "Programmé le 12/02/2027", "15–18 mois"]) expect(texte).toContain(t);
    expect(texte).toMatch(/Fait à .*, le/);
    expect(texte).toMatch(/A4 Portrait · Page 1/);
    await expect.poll(() => page.getByRole("status").first().textContent()).toMatch(/Portrait \(A4 vertical\)/);
  });

  it("lists the contacts due on the home card, whose entries open the calendar", async () => {
    await page.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Accueil" }).click();
    const carte = page.getByRole("region", { name: "À venir" });
    const entree = carte.getByRole("button", { name: /Penta 2 \+ Polio 2 \+ PCV13 \+ Rota \(10 sem\.\).*en retard/ });
    await entree.waitFor();
    // Penta 3 is done now; the example's booster of 22/07/2026 shows once, as Penta 2's date.
    expect(await carte.getByRole("button", { name: /Penta 3/ }).count()).toBe(0);
    expect(await carte.getByRole("button", { name: /VAC-NDR-002/ }).count()).toBe(0);
    // Laid out in the list like the other entries (no other style of the same name takes it out).
    const boites = await carte.locator("li").evaluateAll((lis) => lis.map((l) => l.getBoundingClientRect().height));
    expect(boites.length).toBeGreaterThan(1);
    for (const h of boites) expect(h).toBeGreaterThanOrEqual(44);
    await capture(page, "calendrier-accueil-1280");
    await entree.click();
    await page.getByRole("heading", { level: 1, name: "Calendrier vaccinal — Léa" }).waitFor();
  });

  it("draws at phone, tablet and desktop widths in both themes", async () => {
    for (const format of ["telephone", "tablette", "bureau"] as const) {
      await page.setViewportSize(FORMATS[format]);
      await page.waitForFunction((f) => document.documentElement.dataset.disposition === f, format);
      for (const theme of ["clair", "sombre"]) {
        await page.evaluate((t) => (document.documentElement.dataset.theme = t), theme);
        await tableau().waitFor();
        // Nothing wider than the screen but the table's own scrolling frame.
        expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
        await capture(page, `calendrier-${FORMATS[format].width}-${theme}`);
      }
    }
    await page.evaluate(() => (document.documentElement.dataset.theme = "clair"));
  });
});
