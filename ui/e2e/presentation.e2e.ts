// What a parent reads on every module screen, with the examples loaded, at phone, tablet and
// desktop widths in both themes: key facts (codes, dates, amounts, phone numbers, statuses) never
// cut, no cell under the pinned actions column, readable contrast of texts, icons and control
// borders, and rows that stay where they are when one of them is selected.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { CATALOGUE } from "../socle/registres/catalogue";
import type { FieldDefinition, ModuleDefinition } from "../socle/registres/catalogue-types";
import { capture, chargerExemples, creerProprietaire, environnement, FORMATS, ouvrir, type Format } from "./outils";
import { espace } from "./module-pages";

type Genre = "code" | "date" | "montant" | "telephone" | "statut" | "texte";

/** What a field shows, for the checks: key facts must never be cut, long texts may wrap. */
function genre(champ: FieldDefinition | undefined, premier: boolean): Genre {
  if (premier) return "code";
  if (!champ) return "texte";
  if (champ.type === "date") return "date";
  if (champ.type === "statut") return "statut";
  if (["montant", "entier", "decimal", "calcule"].includes(champ.type)) return "montant";
  if (/telephone|tel_|_tel|portable|mobile/.test(champ.cle)) return "telephone";
  return "texte";
}

function genresColonnes(m: ModuleDefinition): Genre[] {
  return m.colonnes.slice(0, 6).map((cle, i) => genre(m.champs.find((c) => c.cle === cle), i === 0));
}

function genresChamps(m: ModuleDefinition): Record<string, Genre> {
  return Object.fromEntries(m.champs.map((c) => [c.cle, genre(c, c.cle === m.colonnes[0])]));
}

/**
 * Runs in the page: every problem of the screen shown, as readable lines. `colonnes` gives the kind
 * of each list column, `champs` the kind of each form field; `tableEntiere` asks for a list that
 * fits its frame without scrolling.
 */
function analyserEcran({ colonnes, champs, tableEntiere }: { colonnes: string[]; champs: Record<string, string>; tableEntiere: boolean }): string[] {
  const problemes: string[] = [];
  const nom = (el: Element) => `${el.tagName.toLowerCase()}${el.id ? "#" + el.id : ""}.${[...el.classList].join(".")} «${(el.textContent ?? "").trim().slice(0, 40)}»`;
  const CLE = /\d{2}\/\d{2}\/\d{4}|\d[\d\s\u00a0\u202f]*(FCFA|F CFA|FC|€)|\+\d{3}|^[A-Z]{2,}-[A-Z0-9-]+/;
  const contexte = document.createElement("canvas").getContext("2d")!;

  // Colours: parse "rgb(a)" and composite backgrounds up the tree.
  const rgba = (c: string): [number, number, number, number] => {
    const m = /rgba?\(([^)]+)\)/.exec(c);
    if (!m) return [0, 0, 0, 0];
    const p = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  };
  const sur = (haut: number[], bas: number[]) => {
    const a = haut[3];
    return [0, 1, 2].map((i) => haut[i] * a + bas[i] * (1 - a)).concat(1);
  };
  const fond = (el: Element | null): number[] => {
    const couches: number[][] = [];
    for (let e = el; e; e = e.parentElement) {
      const c = rgba(getComputedStyle(e).backgroundColor);
      if (c[3] > 0) couches.push(c);
      if (c[3] >= 1) break;
    }
    let res = couches.length && couches[couches.length - 1][3] >= 1 ? couches.pop()! : rgba(getComputedStyle(document.body).backgroundColor);
    for (let i = couches.length - 1; i >= 0; i--) res = sur(couches[i], res);
    return res;
  };
  const luminance = (c: number[]) => {
    const [r, g, b] = c.slice(0, 3).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const rapport = (a: number[], b: number[]) => {
    const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (l1 + 0.05) / (l2 + 0.05);
  };
  const visible = (el: Element) => {
    const r = el.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return false;
    const s = getComputedStyle(el);
    return s.visibility !== "hidden" && s.display !== "none" && Number(s.opacity) > 0 && !el.closest("[aria-hidden='true'], .apercu-a4");
  };
  const inactif = (el: Element) => el.closest(":disabled, [aria-disabled='true']") !== null;
  const ecran = document.querySelector(".cadre") ?? document.body;

  // 1. Contrast of every text (its element's colour over its background), icon and control border.
  const vus = new Set<Element>();
  const marcheur = document.createTreeWalker(ecran, NodeFilter.SHOW_TEXT);
  for (let n = marcheur.nextNode(); n; n = marcheur.nextNode()) {
    const el = n.parentElement;
    if (!el || vus.has(el) || !(n.textContent ?? "").trim() || !visible(el) || inactif(el)) continue;
    if (el.closest("option, select")) continue;
    vus.add(el);
    const s = getComputedStyle(el);
    const arriere = fond(el);
    const texte = sur(rgba(s.color), arriere);
    const taille = parseFloat(s.fontSize);
    const grand = taille >= 24 || (taille >= 18.66 && Number(s.fontWeight) >= 700);
    const r = rapport(texte, arriere);
    if (r < (grand ? 3 : 4.5)) problemes.push(`contraste ${r.toFixed(2)} : ${nom(el)} (${s.color} sur rgb(${arriere.slice(0, 3).map(Math.round).join(",")}))`);
  }
  for (const el of ecran.querySelectorAll(".icone")) {
    if (!visible(el) || inactif(el)) continue;
    const r = rapport(sur(rgba(getComputedStyle(el).backgroundColor), fond(el.parentElement)), fond(el.parentElement));
    if (r < 3) problemes.push(`contraste d'icône ${r.toFixed(2)} : ${nom(el.parentElement!)}`);
  }
  for (const el of ecran.querySelectorAll("input:not([type='hidden']):not(.date-systeme), select, textarea")) {
    if (!visible(el) || inactif(el) || el.closest(".espace-recherche")) continue;
    const s = getComputedStyle(el);
    const arriere = fond(el.parentElement);
    const bord = sur(rgba(s.borderTopColor), arriere);
    const r = parseFloat(s.borderTopWidth) > 0 ? rapport(bord, arriere) : 0;
    const rInterieur = rapport(fond(el), arriere);
    if (r < 3 && rInterieur < 3) problemes.push(`bord de contrôle ${r.toFixed(2)} : ${nom(el)}`);
    if (el instanceof HTMLInputElement && el.type === "checkbox" && s.appearance !== "none" && document.documentElement.dataset.theme === "sombre" && s.colorScheme !== "dark")
      problemes.push(`case à cocher hors thème : ${nom(el)}`);
  }

  // 2. Key facts never cut: list cells and badges, form inputs and selects, any text with an ellipsis.
  const coupe = (el: Element) => el.scrollWidth > el.clientWidth + 1;
  for (const ligne of document.querySelectorAll("table.table-enregistrements tbody tr:not(.ligne-espace)")) {
    colonnes.forEach((g, i) => {
      if (g === "texte") return;
      const td = ligne.children[i + 1];
      if (!td) return;
      for (const el of [td, ...td.querySelectorAll("*")]) if (visible(el) && coupe(el)) problemes.push(`${g} coupé : ${nom(el)}`);
    });
  }
  for (const el of document.querySelectorAll<HTMLInputElement | HTMLSelectElement>("[id^='champ-']")) {
    const g = champs[el.id.slice("champ-".length)];
    if (!g || !visible(el)) continue;
    const s = getComputedStyle(el);
    let largeur = el.scrollWidth;
    let place = el.clientWidth;
    if (el instanceof HTMLSelectElement) {
      contexte.font = `${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
      largeur = contexte.measureText(el.selectedOptions[0]?.text ?? "").width;
      // The arrow of a select takes about 20 px at the end of the box.
      place = el.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight) - 20;
    } else if (g === "texte") continue;
    if (largeur > place + 1) problemes.push(`valeur coupée (${g}) : ${nom(el)} «${el.value}»`);
  }
  for (const el of ecran.querySelectorAll("*")) {
    if (el.children.length > 0 && !el.classList.contains("badge-statut")) continue;
    const t = (el.textContent ?? "").trim();
    if (!t || !CLE.test(t) || !visible(el)) continue;
    if (getComputedStyle(el).textOverflow === "ellipsis" && coupe(el)) problemes.push(`texte clé coupé : ${nom(el)}`);
  }

  // 3. No cell under the pinned actions column, the table scrolled fully to its right end.
  const cadre = document.querySelector<HTMLElement>(".table-cadre");
  // On a desktop the six columns and the actions fit in the frame.
  if (cadre && tableEntiere && cadre.scrollWidth > cadre.clientWidth + 1) problemes.push(`la liste défile (${cadre.scrollWidth} > ${cadre.clientWidth} px)`);
  if (cadre) {
    const avant = cadre.scrollLeft;
    cadre.scrollLeft = cadre.scrollWidth;
    for (const ligne of document.querySelectorAll("table.table-enregistrements tr:not(.ligne-espace)")) {
      const actions = ligne.querySelector(".col-actions");
      if (!actions) continue;
      const bord = actions.getBoundingClientRect();
      for (const td of ligne.children) {
        if (td === actions) continue;
        const r = td.getBoundingClientRect();
        if (r.right > bord.left + 0.5) problemes.push(`cellule sous « Actions » (${(r.right - bord.left).toFixed(0)} px) : ${nom(td)}`);
      }
      for (const b of actions.querySelectorAll("button")) {
        if (b.getBoundingClientRect().left < bord.left - 0.5) problemes.push(`bouton hors de la colonne « Actions » : ${nom(b)}`);
      }
    }
    cadre.scrollLeft = avant;
  }
  return problemes;
}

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

describe("presentation of the module screens", () => {
  it.each(THEMES)("lists, forms and sheets stay readable and still in the %s theme", async (theme) => {
    const { contexte, page }: { contexte: BrowserContext; page: Page } = await ouvrir(env.navigateur, "about:blank", "bureau");
    try {
      await contexte.addInitScript((t) => {
        if (localStorage.getItem("kalixo-theme") === null) localStorage.setItem("kalixo-theme", t);
      }, theme);
      await page.goto(env.serveur.url);
      await creerProprietaire(page);
      await chargerExemples(page);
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
