// What a parent reads on every module screen, with the examples loaded, at phone, tablet and
// desktop widths in both themes: key facts (codes, dates, amounts, phone numbers, statuses) never
// cut, no cell under the pinned actions column, readable contrast of texts, icons and control
// borders, and rows that stay where they are when one of them is selected.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Locator, Page } from "playwright-core";
import { CATALOGUE } from "../socle/registres/catalogue";
import type { ModuleDefinition } from "../socle/registres/catalogue-types";
import { analyserEcran, contrasteBascule, genresChamps, genresColonnes } from "./presentation-analyse";
import { capture, chargerExemples, creerProprietaire, environnement, FORMATS, ouvrir, type Format } from "./outils";
import { espace } from "./module-pages";

const THEMES = ["clair", "sombre"] as const;

let env: Awaited<ReturnType<typeof environnement>>;
beforeAll(async () => {
  env = await environnement();
});
afterAll(async () => {
  await env?.fermer();
});

/** Opens a module from the side bar or the main menu, leaving an untouched form if one is open. */
async function allerAuModule(page: Page, m: ModuleDefinition): Promise<void> {
  const barre = page.getByRole("navigation", { name: "Navigation principale" });
  const echapper = (t: string) => t.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const nom = new RegExp(`^(${echapper(m.nom)}|${echapper(m.nomCourt ?? m.nom)})$`);
  if (await barre.isVisible()) await barre.getByRole("button", { name: nom }).click();
  else {
    await page.getByRole("button", { name: "Menu principal" }).click();
    await page.getByRole("navigation", { name: "Menu principal" }).getByRole("button", { name: m.nom }).click();
  }
  const abandonner = page.getByRole("button", { name: "Abandonner" });
  const titre = espace(page, m.id).titre;
  await Promise.race([titre.waitFor(), abandonner.waitFor()]);
  if (await abandonner.isVisible()) {
    await abandonner.click();
    await titre.waitFor();
  }
}

/** Tops of the first drawn rows, relative to the window. */
function hautsDesLignes(page: Page): Promise<number[]> {
  return page.evaluate(() =>
    [...document.querySelectorAll("table.table-enregistrements tbody tr:not(.ligne-espace)")].slice(0, 6).map((tr) => Math.round(tr.getBoundingClientRect().top)),
  );
}

/** A desktop page in `theme`, with the owner created and the examples loaded. */
async function ouvrirAvecExemples(theme: (typeof THEMES)[number]): Promise<{ contexte: BrowserContext; page: Page }> {
  const { contexte, page }: { contexte: BrowserContext; page: Page } = await ouvrir(env.navigateur, "about:blank", "bureau");
  try {
    await contexte.addInitScript((t) => {
      if (localStorage.getItem("kalixo-theme") === null) localStorage.setItem("kalixo-theme", t);
    }, theme);
    await page.goto(env.serveur.url);
    await creerProprietaire(page);
    await chargerExemples(page);
    return { contexte, page };
  } catch (e) {
    await contexte.close().catch(() => undefined);
    throw e;
  }
}

describe("presentation of the module screens", () => {
  it.each(THEMES)("lists, forms and sheets stay readable and still in the %s theme", async (theme) => {
    const { contexte, page } = await ouvrirAvecExemples(theme);
    try {
      expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);

      const problemes: string[] = [];
      for (const format of ["telephone", "tablette", "bureau"] as Format[]) {
        const largeur = FORMATS[format].width;
        await page.setViewportSize(FORMATS[format]);
        await page.waitForFunction((d) => document.documentElement.dataset.disposition === d, format);
        for (const m of CATALOGUE) {
          const arguments_ = { colonnes: genresColonnes(m), champs: genresChamps(m), tableEntiere: format === "bureau" };
          const noter = (vue: string, liste: string[]) => problemes.push(...liste.map((p) => `${largeur} px ${m.id} ${vue} : ${p}`));
          await allerAuModule(page, m);
          const e = espace(page, m.id);
          await e.lignes.first().waitFor();
          await capture(page, `presentation-${theme}-${largeur}-${m.id}-liste`);
          noter("liste", await page.evaluate(analyserEcran, arguments_));

          // Selecting a row and clearing it again moves no row.
          const avant = await hautsDesLignes(page);
          await e.lignes.first().getByRole("checkbox").check();
          await e.supprimerSelection.waitFor();
          await capture(page, `presentation-${theme}-${largeur}-${m.id}-selection`);
          const pendant = await hautsDesLignes(page);
          await e.lignes.first().getByRole("checkbox").uncheck();
          await e.supprimerSelection.waitFor({ state: "detached" });
          const apres = await hautsDesLignes(page);
          if (pendant.join() !== avant.join() || apres.join() !== avant.join()) noter("sélection", [`les lignes bougent : ${avant} → ${pendant} → ${apres}`]);

          await e.lignes.first().getByRole("button", { name: "Ouvrir" }).click();
          await page.getByText(/^Version \d+$/).waitFor();
          await capture(page, `presentation-${theme}-${largeur}-${m.id}-fiche`);
          noter("fiche", await page.evaluate(analyserEcran, arguments_));

          await allerAuModule(page, m);
          await e.ajouter.click();
          await page.getByRole("button", { name: "Enregistrer", exact: true }).waitFor();
          await capture(page, `presentation-${theme}-${largeur}-${m.id}-formulaire`);
          noter("formulaire", await page.evaluate(analyserEcran, arguments_));
        }
      }
      expect(problemes).toEqual([]);
    } finally {
      await contexte.close().catch(() => undefined);
    }
  }, 300_000);
});

/** Widths of the sweep: phones, tablets, small and large desktops (the window opens at 1200 px). */
const LARGEURS = [360, 800, 1024, 1200, 1280, 1920] as const;
const BASCULES = "button[aria-pressed], [role='tab'], [role='radio']";

/** Opens a screen from the side bar or the main menu. */
async function allerA(page: Page, nom: string): Promise<void> {
  const barre = page.getByRole("navigation", { name: "Navigation principale" });
  const mobile = page.getByRole("navigation", { name: "Navigation mobile" });
  if (await barre.isVisible()) await barre.getByRole("button", { name: nom, exact: true }).click();
  else if (await mobile.isVisible()) {
    await mobile.getByRole("button", { name: "Plus" }).click();
    await page.getByRole("navigation", { name: "Menu Plus" }).getByRole("button", { name: nom, exact: true }).click();
  } else {
    await page.getByRole("button", { name: "Menu principal" }).click();
    await page.getByRole("navigation", { name: "Menu principal" }).getByRole("button", { name: nom, exact: true }).click();
  }
}

/** Shows the workspace's tools (in their drawer on phones). */
async function montrerOutils(page: Page, moduleId: string): Promise<void> {
  const e = espace(page, moduleId);
  if (await e.outils.isVisible()) {
    if ((await e.outils.getAttribute("aria-expanded")) !== "true") await e.outils.click();
  }
  await page.locator(".espace-outils").getByRole("radiogroup").first().waitFor();
}

/**
 * Every toggle and tab shown, each in its state and then hovered, focused from the keyboard,
 * focused and hovered, disabled, disabled and hovered: the contrast problems met, by state.
 */
async function etatsDesBascules(page: Page, ecran: string, portee: Page | Locator = page): Promise<string[]> {
  const problemes: string[] = [];
  const mesurer = async (b: Locator, etat: string) => problemes.push(...(await b.evaluate(contrasteBascule, etat)).map((p) => `${ecran} : ${p}`));
  const ailleurs = async () => {
    await page.mouse.move(0, page.viewportSize()!.height - 1);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur?.());
  };
  const bascules = portee.locator(BASCULES);
  for (let i = 0; i < (await bascules.count()); i++) {
    const b = bascules.nth(i);
    if (!(await b.isVisible())) continue;
    const presse = (await b.evaluate((el) => ["aria-pressed", "aria-checked", "aria-selected"].some((a) => el.getAttribute(a) === "true"))) ? "pressé" : "relâché";
    await ailleurs();
    await mesurer(b, presse);
    if (await b.isDisabled()) continue;
    await b.hover();
    await mesurer(b, `${presse}, survolé`);
    await ailleurs();
    await page.keyboard.press("Shift");
    await b.focus();
    await mesurer(b, `${presse}, focus clavier`);
    await b.hover();
    await mesurer(b, `${presse}, focus clavier et survolé`);
    await b.evaluate((el) => el.setAttribute("disabled", ""));
    await mesurer(b, `${presse}, désactivé et survolé`);
    await ailleurs();
    await mesurer(b, `${presse}, désactivé`);
    await b.evaluate((el) => el.removeAttribute("disabled"));
  }
  await ailleurs();
  return problemes;
}

describe("presentation at every width from phone to large desktop", () => {
  it.each(THEMES)("lists keep key facts whole and toggles readable in every state, %s theme", async (theme) => {
    const { contexte, page } = await ouvrirAvecExemples(theme);
    try {

      // A baby profile, so that the growth curves (and their tabs) show.
      const courbes = CATALOGUE.find((m) => m.id === "module2")!;
      await allerAuModule(page, courbes);
      await montrerOutils(page, courbes.id);
      await page.locator(".espace-outils").getByRole("button", { name: "Courbes OMS" }).click();
      await page.getByLabel("Prénom de bébé").fill("Léa");
      await page.getByRole("textbox", { name: "Date de naissance" }).fill("01/01/2026");
      await page.getByLabel("Sexe").selectOption({ label: "Fille" });
      await page.getByRole("button", { name: "Enregistrer le profil" }).click();
      await page.getByRole("heading", { level: 1, name: "Courbes de croissance OMS — Léa" }).waitFor();

      const problemes: string[] = [];
      for (const largeur of LARGEURS) {
        await page.setViewportSize({ width: largeur, height: largeur < 640 ? 740 : 800 });
        await page.waitForFunction((l) => document.documentElement.clientWidth === l && document.documentElement.dataset.disposition !== undefined, largeur);
        const noter = (vue: string, liste: string[]) => problemes.push(...liste.map((p) => `${largeur} px ${vue} : ${p}`));
        for (const m of CATALOGUE) {
          await allerAuModule(page, m);
          await espace(page, m.id).lignes.first().waitFor();
          await capture(page, `presentation-${theme}-${largeur}-${m.id}-balayage`);
          noter(`${m.id} liste`, await page.evaluate(analyserEcran, { colonnes: genresColonnes(m), champs: genresChamps(m), tableEntiere: largeur >= 1200 }));
        }

        // Toggles and tabs: the list's tools (orientation, alignment and its bar), the A4 viewer,
        // the growth curves and the help pages.
        const vaccins = CATALOGUE[0];
        await allerAuModule(page, vaccins);
        await montrerOutils(page, vaccins.id);
        noter("outils de la liste", await etatsDesBascules(page, "outils"));
        await page.locator(".espace-outils").getByRole("button", { name: /^Alignement/ }).first().click();
        await page.getByRole("toolbar").first().waitFor();
        if (await espace(page, vaccins.id).outils.isVisible()) await montrerOutils(page, vaccins.id);
        await capture(page, `presentation-${theme}-${largeur}-alignement`);
        noter("alignement", await etatsDesBascules(page, "alignement"));
        if (await espace(page, vaccins.id).outils.isVisible()) await montrerOutils(page, vaccins.id);
        await page.locator(".espace-outils").getByRole("button", { name: /^Alignement/ }).first().click();
        await page.getByRole("toolbar").first().waitFor({ state: "detached" });

        if (await espace(page, vaccins.id).outils.isVisible()) await montrerOutils(page, vaccins.id);
        await page.locator(".espace-outils").getByRole("button", { name: "Aperçu", exact: true }).click();
        const apercu = page.getByRole("dialog", { name: /^Aperçu A4/ });
        await apercu.waitFor();
        await capture(page, `presentation-${theme}-${largeur}-apercu`);
        noter("aperçu A4", await etatsDesBascules(page, "aperçu", apercu));
        await page.keyboard.press("Escape");
        await apercu.waitFor({ state: "detached" });

        await allerA(page, "Aide");
        await page.getByRole("heading", { level: 1, name: /^Aide interactive/ }).waitFor();
        await capture(page, `presentation-${theme}-${largeur}-aide`);
        noter("aide", await etatsDesBascules(page, "aide"));

        await allerAuModule(page, courbes);
        await montrerOutils(page, courbes.id);
        await page.locator(".espace-outils").getByRole("button", { name: "Courbes OMS" }).click();
        await page.getByRole("group", { name: "Courbe affichée" }).waitFor();
        await capture(page, `presentation-${theme}-${largeur}-courbes`);
        noter("courbes", await etatsDesBascules(page, "courbes"));
      }
      expect(problemes).toEqual([]);
    } finally {
      await contexte.close().catch(() => undefined);
    }
  }, 600_000);
});
