// Growth chart benchmark: the "Courbes OMS" screen with N measurements in headless Chromium.
// Measures, in the page, the time from mounting the screen to its chart and table drawn (the first
// time with the WHO tables and the chart library fetched as their chunks, then with both cached),
// and a switch of curve. With --captures=DIR it also saves screenshots of the screen and of the home
// card at 360, 800 and 1280 px in both themes.
// Usage: node bench/courbes.mjs [--mesures=500] [--repetitions=5] [--captures=/tmp/captures]
// Traffic stays on 127.0.0.1: every other address is refused by the page's router.
import { createServer } from "node:http";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ici = fileURLToPath(new URL(".", import.meta.url));
const modulesUi = join(ici, "..", "ui", "node_modules");
const { build } = await import(pathToFileURL(join(modulesUi, "vite", "dist", "node", "index.js")).href);
const { chromium } = await import(pathToFileURL(join(modulesUi, "playwright-core", "index.mjs")).href);
const react = (await import(pathToFileURL(join(modulesUi, "@vitejs", "plugin-react", "dist", "index.js")).href)).default;

const args = Object.fromEntries(process.argv.slice(2).map((a) => a.replace(/^--/, "").split("=")).map(([k, v]) => [k, v ?? "1"]));
const MESURES = Number(args.mesures ?? 500);
const REPETITIONS = Number(args.repetitions ?? 5);
const CAPTURES = args.captures;

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css" };
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const f = (v) => `${v.toFixed(1)} ms`;
const resume = (v) => `médiane ${f(mediane(v))}, min ${f(Math.min(...v))}, max ${f(Math.max(...v))}`;

const sortie = mkdtempSync(join(tmpdir(), "bench-courbes-"));
let serveur;
let navigateur;
try {
  await build({
    configFile: false,
    root: ici,
    logLevel: "warn",
    plugins: [react()],
    // The page sits outside ui/: React is taken from the interface's packages.
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    resolve: { alias: [{ find: /^react(-dom)?(\/.*)?$/, replacement: `${modulesUi}/react$1$2` }] },
    build: {
      outDir: sortie,
      emptyOutDir: true,
      minify: true,
      lib: { entry: join(ici, "courbes-page.tsx"), formats: ["es"], fileName: () => "courbes-page.js", cssFileName: "courbes-page" },
    },
  });
  const feuilles = readdirSync(sortie).filter((n) => n.endsWith(".css"));
  const page_html = `<!doctype html><html lang="fr"><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>bench</title>${feuilles
    .map((n) => `<link rel="stylesheet" href="/${n}">`)
    .join("")}<body></body><script type="module" src="/courbes-page.js"></script></html>`;
  serveur = createServer((req, res) => {
    const chemin = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const fichier = normalize(join(sortie, chemin));
    if (chemin !== "/" && fichier.startsWith(sortie + sep) && statSync(fichier, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(200, { "content-type": TYPES[extname(fichier)] ?? "application/octet-stream" }).end(readFileSync(fichier));
    } else {
      res.writeHead(200, { "content-type": TYPES[".html"] }).end(page_html);
    }
  });
  await new Promise((ok) => serveur.listen(0, "127.0.0.1", ok));
  const adresse = `http://127.0.0.1:${serveur.address().port}/`;

  navigateur = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });

  const nouvellePage = async (largeur, hauteur) => {
    const page = await navigateur.newPage({ viewport: { width: largeur, height: hauteur }, locale: "fr-FR" });
    page.on("pageerror", (e) => console.error(`erreur de la page : ${e.message}`));
    await page.route("**/*", (route) => (route.request().url().startsWith(adresse) ? route.continue() : route.abort()));
    await page.goto(adresse);
    await page.waitForFunction(() => globalThis.benchPret === true);
    return page;
  };

  const mesuresFaites = { froid: [], chaud: [], bascule: [] };
  for (let r = 0; r < REPETITIONS; r++) {
    const page = await nouvellePage(1280, 800);
    mesuresFaites.froid.push(await page.evaluate((n) => globalThis.ouvrirCourbes(n, "clair"), MESURES));
    mesuresFaites.chaud.push(await page.evaluate((n) => globalThis.ouvrirCourbes(n, "clair"), MESURES));
    mesuresFaites.bascule.push(await page.evaluate(() => globalThis.changerCourbe("Taille", "cm")));
    await page.close();
  }
  const charge = (await import("node:os")).loadavg()[0].toFixed(1);
  console.log(`Courbes OMS — Chromium ${navigateur.version()}, charge de la machine ${charge}, ${MESURES} mesures (3 courbes), ${REPETITIONS} répétitions, 1280 × 800`);
  const ligne = (titre, liste) => {
    console.log(`  ${titre}`);
    console.log(`    → graphique dessiné : ${resume(liste.map((m) => m.graphique))}`);
    console.log(`    → tableau complet dessiné : ${resume(liste.map((m) => m.tableau))}`);
  };
  ligne("première ouverture (tables OMS et uPlot chargés)", mesuresFaites.froid);
  ligne("ouverture suivante", mesuresFaites.chaud);
  ligne("clic sur « Taille »", mesuresFaites.bascule);

  if (CAPTURES) {
    mkdirSync(CAPTURES, { recursive: true });
    const formats = { telephone: [360, 740], tablette: [800, 1000], bureau: [1280, 800] };
    for (const [nom, [l, h]] of Object.entries(formats)) {
      for (const theme of ["clair", "sombre"]) {
        const page = await nouvellePage(l, h);
        await page.evaluate((t) => globalThis.ouvrirCourbes(12, t), theme);
        await page.keyboard.press("Tab");
        await page.locator(".croissance-zone").focus();
        await page.keyboard.press("ArrowRight");
        await page.keyboard.press("ArrowRight");
        await page.screenshot({ path: join(CAPTURES, `courbes-${nom}-${theme}.png`), fullPage: true });
        await page.evaluate((t) => globalThis.ouvrirAccueil(t), theme);
        await page.screenshot({ path: join(CAPTURES, `accueil-${nom}-${theme}.png`), fullPage: true });
        await page.evaluate((t) => globalThis.ouvrirProfilEtIndication(t), theme);
        await page.getByText(/Les courbes OMS suggèrent/).waitFor();
        await page.screenshot({ path: join(CAPTURES, `profil-${nom}-${theme}.png`), fullPage: true });
        await page.close();
      }
    }
    console.log(`  captures : ${CAPTURES}`);
  }
} finally {
  await navigateur?.close();
  serveur?.close();
  rmSync(sortie, { recursive: true, force: true });
}
