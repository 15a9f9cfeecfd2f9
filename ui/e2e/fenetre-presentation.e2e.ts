// The module lists in the real desktop window (WebKitGTK lays text out a little wider than
// Chromium): at the window's own width and at a tablet's, in both themes, key facts stay whole,
// words are never broken inside, the code and the first date show whole as the list opens, and no
// cell stays under the pinned actions column.
import { afterAll, describe, expect, it } from "vitest";
import { CATALOGUE } from "../socle/registres/catalogue";
import { Fenetre, outilsManquants } from "./fenetre-pilote";
import { analyserEcran, genresChamps, genresColonnes } from "./presentation-analyse";

const manquants = outilsManquants();
const echapper = (t: string) => t.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * The driver's resize waits for the window to report its new size, and a window already at that
 * size never does: ask only for a change, and give up waiting after a while (the page's own width
 * is checked next either way).
 */
async function redimensionner(f: Fenetre, largeur: number, hauteur: number): Promise<void> {
  const actuel = await f.pilote.manage().window().getRect();
  if (actuel.width === largeur && actuel.height === hauteur) return;
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  await Promise.race([
    f.pilote.manage().window().setRect({ width: largeur, height: hauteur }),
    new Promise((ok) => { minuterie = setTimeout(ok, 10_000); }),
  ]).finally(() => clearTimeout(minuterie));
}
const enCi = Boolean(process.env.CI);

describe.skipIf(manquants.length > 0 && !enCi)("module lists in the real desktop window", () => {
  let fenetre: Fenetre | null = null;
  afterAll(async () => {
    await fenetre?.fermer();
  });

  it("keep key facts whole at 1200 and 800 px in both themes", async () => {
    expect(manquants, "outils de la fenêtre réelle").toEqual([]);
    fenetre = await Fenetre.ouvrir({ ecrans: [94, 95, 96], portsPilote: [4496, 4497, 4498, 4499] });
    const f = fenetre;
    await f.attendre(async () => (await f.pilote.getCurrentUrl()) === "kalixo://app/index.html", "page de l'application");
    await f.premierDemarrage();
    await f.cliquer("Charger des exemples (5 modules)");
    await f.attendre(async () => (await f.trouver("Charger des exemples (5 modules)")) === null, "fin du chargement des exemples");

    const problemes: string[] = [];
    for (const theme of ["clair", "sombre"]) {
      if ((await f.dansPage<string>(`() => document.documentElement.dataset.theme`)) !== theme) await f.cliquer("Changer de thème");
      await f.attendre(async () => (await f.dansPage<string>(`() => document.documentElement.dataset.theme`)) === theme, `thème ${theme}`);
      for (const largeur of [1200, 800]) {
        await redimensionner(f, largeur, 800);
        await f.attendre(async () => (await f.dansPage<number>(`() => document.documentElement.clientWidth`)) <= largeur, `fenêtre de ${largeur} px`);
        for (const m of CATALOGUE) {
          // The side bar below 1024 px gives way to the main menu.
          const barre = 'nav[aria-label="Navigation principale"]';
          if (await f.dansPage<boolean>(`(sel) => { const n = document.querySelector(sel); return Boolean(n && n.getClientRects().length > 0); }`, barre)) {
            await f.cliquer(new RegExp(`^(${echapper(m.nom)}|${echapper(m.nomCourt ?? m.nom)})$`), { dans: barre });
          } else {
            await f.cliquer("Menu principal");
            await f.cliquer(m.nom, { dans: 'nav[aria-label="Menu principal"]' });
          }
          await f.titre(m.nom);
          await f.attendre(() => f.dansPage<boolean>(`() => document.querySelectorAll("table.table-enregistrements tbody tr[data-id]").length > 0`), `lignes de ${m.id}`);
          // Two frames: the widths measured after the first layout are drawn.
          await f.dansPage(`() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)))`);
          await f.capture(`fenetre-presentation-${theme}-${largeur}-${m.id}`);
          const vus = await f.dansPage<string[]>(analyserEcran.toString(), { colonnes: genresColonnes(m), champs: genresChamps(m), tableEntiere: largeur >= 1200 });
          problemes.push(...vus.map((p) => `${theme} ${largeur} px ${m.id} : ${p}`));
        }
      }
    }
    expect(problemes).toEqual([]);
  }, 900_000);
});
