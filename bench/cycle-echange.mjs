// Owner-side exchange cycle benchmark in headless Chromium against the browser's real IndexedDB:
// one round with nothing new, one round with one collaborator change, and the snapshot build.
// The host is a stand-in that answers at once, so the figures are the page's own share.
// Usage: node bench/cycle-echange.mjs [--lignes=10000] [--tours=20]
// Builds bench/cycle-echange-page.ts with Vite, serves it on 127.0.0.1, runs it, prints the timings (ms).
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ici = fileURLToPath(new URL(".", import.meta.url));
const modulesUi = join(ici, "..", "ui", "node_modules");
const { build } = await import(pathToFileURL(join(modulesUi, "vite", "dist", "node", "index.js")).href);
const { chromium } = await import(pathToFileURL(join(modulesUi, "playwright-core", "index.mjs")).href);

const args = Object.fromEntries(
  process.argv.slice(2).map((a) => a.replace(/^--/, "").split("=")).map(([k, v]) => [k, v ?? "1"]),
);
const options = {
  lignes: Number(args.lignes ?? 10000),
  tours: Number(args.tours ?? 20),
};

const sortie = mkdtempSync(join(tmpdir(), "bench-cycle-"));
const profil = mkdtempSync(join(tmpdir(), "bench-profil-"));
let serveur;
let contexte;
try {
  await build({
    configFile: false,
    root: ici,
    logLevel: "warn",
    build: {
      outDir: sortie,
      emptyOutDir: true,
      minify: true,
      lib: { entry: join(ici, "cycle-echange-page.ts"), formats: ["es"], fileName: () => "cycle-echange-page.js" },
    },
  });
  const page_html = '<!doctype html><meta charset="utf-8"><title>bench</title><script type="module" src="/cycle-echange-page.js"></script>';
  const script = readFileSync(join(sortie, "cycle-echange-page.js"));
  serveur = createServer((req, res) => {
    if (req.url === "/cycle-echange-page.js") {
      res.writeHead(200, { "content-type": "text/javascript" }).end(script);
    } else {
      res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(page_html);
    }
  });
  await new Promise((ok) => serveur.listen(0, "127.0.0.1", ok));
  const adresse = `http://127.0.0.1:${serveur.address().port}/`;

  contexte = await chromium.launchPersistentContext(profil, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = contexte.pages()[0] ?? (await contexte.newPage());
  // Only the loopback server may be reached.
  await page.route("**/*", (route) => (route.request().url().startsWith(adresse) ? route.continue() : route.abort()));
  await page.goto(adresse);
  await page.waitForFunction(() => typeof globalThis.benchCycle === "function");
  const version = contexte.browser()?.version() ?? "chromium";
  const mesures = await page.evaluate((o) => globalThis.benchCycle(o), options);
  console.log(`Cycle d'échange — ${version}, ${options.lignes} lignes sur 5 modules, ${options.tours} tours par mesure`);
  for (const [nom, valeur] of Object.entries(mesures)) console.log(`  ${nom} : ${valeur}`);
} finally {
  await contexte?.close();
  serveur?.close();
  rmSync(sortie, { recursive: true, force: true });
  rmSync(profil, { recursive: true, force: true });
}
