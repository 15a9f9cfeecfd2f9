// Shared harness of the browser benchmarks: builds a page module with Vite, serves it on 127.0.0.1,
// opens it in headless Chromium with a fresh profile (every address but the loopback server is
// refused), waits for the page's global entry point, hands the page over, and cleans up.
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, extname, join, normalize, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ici = fileURLToPath(new URL(".", import.meta.url));
const modulesUi = join(ici, "..", "ui", "node_modules");
const { build } = await import(pathToFileURL(join(modulesUi, "vite", "dist", "node", "index.js")).href);
const { chromium } = await import(pathToFileURL(join(modulesUi, "playwright-core", "index.mjs")).href);

/** The command line's `--nom=valeur` options (`--nom` alone gives "1"). */
export const args = Object.fromEntries(
  process.argv.slice(2).map((a) => a.replace(/^--/, "").split("=")).map(([k, v]) => [k, v ?? "1"]),
);

const ARGUMENTS_CHROMIUM = ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"];
const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".png": "image/png", ".ico": "image/x-icon", ".woff2": "font/woff2", ".json": "application/json" };

/**
 * Runs `travail({ page, contexte, version, adresse })` on the whole interface built with its own
 * Vite configuration and served on 127.0.0.1 (unknown paths get index.html), in headless Chromium
 * with a fresh profile and the `viewport` given; every other address is refused.
 */
export async function avecApplicationBench({ prefixe, viewport = { width: 1280, height: 800 } }, travail) {
  const sortie = mkdtempSync(join(tmpdir(), prefixe));
  const profil = mkdtempSync(join(tmpdir(), `${prefixe}profil-`));
  let serveur;
  let contexte;
  try {
    // --lisible: names kept (no minification), for profiles
    await build({ configFile: join(ici, "..", "ui", "vite.config.ts"), logLevel: "warn", build: { outDir: sortie, emptyOutDir: true, minify: !args.lisible } });
    serveur = createServer((req, res) => {
      let fichier = normalize(join(sortie, decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)));
      if (!fichier.startsWith(sortie + sep) || !statSync(fichier, { throwIfNoEntry: false })?.isFile()) fichier = join(sortie, "index.html");
      res.writeHead(200, { "content-type": TYPES[extname(fichier)] ?? "application/octet-stream" }).end(readFileSync(fichier));
    });
    await new Promise((ok) => serveur.listen(Number(args.port ?? 0), "127.0.0.1", ok));
    const adresse = `http://127.0.0.1:${serveur.address().port}/`;
    contexte = await chromium.launchPersistentContext(profil, { executablePath: "/usr/bin/chromium", headless: true, args: ARGUMENTS_CHROMIUM, viewport, locale: "fr-FR" });
    const page = contexte.pages()[0] ?? (await contexte.newPage());
    await page.route("**/*", (route) => (route.request().url().startsWith(adresse) ? route.continue() : route.abort()));
    page.on("pageerror", (e) => console.error("erreur de page :", e.message));
    await page.goto(adresse);
    const version = contexte.browser()?.version() ?? "chromium";
    return await travail({ page, contexte, version, adresse });
  } finally {
    await contexte?.close();
    serveur?.close();
    rmSync(sortie, { recursive: true, force: true });
    rmSync(profil, { recursive: true, force: true });
  }
}

/** Builds `bench/<entree>` (TypeScript importing the interface's modules) for Node and imports it. */
export async function importerPourNode(entree, prefixe) {
  const sortie = mkdtempSync(join(tmpdir(), prefixe));
  try {
    await build({
      configFile: false,
      root: ici,
      logLevel: "warn",
      ssr: { noExternal: true },
      build: { outDir: sortie, emptyOutDir: true, ssr: join(ici, entree), rollupOptions: { output: { format: "es", entryFileNames: "[name].mjs" } } },
    });
    return await import(pathToFileURL(join(sortie, entree.replace(/\.tsx?$/, ".mjs"))).href);
  } finally {
    rmSync(sortie, { recursive: true, force: true });
  }
}

/**
 * Runs `travail({ page, contexte, version })` on the page built from `bench/<entree>`, once
 * `globalThis[globale]` has the type `genre`.
 * - `prefixe`: prefix of the temporary build and profile folders;
 * - `options`: further Vite `build` options (e.g. `chunkSizeWarningLimit`);
 * - `erreursDePage`: print the page's uncaught errors on stderr.
 */
export async function avecPageBench({ entree, globale, prefixe, genre = "function", options = {}, erreursDePage = false }, travail) {
  const script = entree.replace(/\.tsx?$/, ".js");
  const sortie = mkdtempSync(join(tmpdir(), prefixe));
  const profil = mkdtempSync(join(tmpdir(), `${prefixe}profil-`));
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
        ...options,
        lib: { entry: join(ici, entree), formats: ["es"], fileName: () => script },
      },
    });
    const page_html = `<!doctype html><meta charset="utf-8"><title>bench</title><script type="module" src="/${script}"></script>`;
    serveur = createServer((req, res) => {
      // the page script and any chunk it loads lazily, by file name only
      const nom = basename(new URL(req.url ?? "/", "http://x").pathname);
      const fichier = join(sortie, nom);
      if (/\.m?js$/.test(nom) && existsSync(fichier)) {
        res.writeHead(200, { "content-type": "text/javascript" }).end(readFileSync(fichier));
      } else {
        res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(page_html);
      }
    });
    await new Promise((ok) => serveur.listen(0, "127.0.0.1", ok));
    const adresse = `http://127.0.0.1:${serveur.address().port}/`;

    contexte = await chromium.launchPersistentContext(profil, {
      executablePath: "/usr/bin/chromium",
      headless: true,
      args: ARGUMENTS_CHROMIUM,
    });
    const page = contexte.pages()[0] ?? (await contexte.newPage());
    // Only the loopback server may be reached.
    await page.route("**/*", (route) => (route.request().url().startsWith(adresse) ? route.continue() : route.abort()));
    if (erreursDePage) page.on("pageerror", (e) => console.error("erreur de page :", e.message));
    // 127.0.0.1 is a secure context in Chromium, so Web Crypto is there as in the desktop window.
    await page.goto(adresse);
    await page.waitForFunction(([g, t]) => typeof globalThis[g] === t, [globale, genre]);
    const version = contexte.browser()?.version() ?? "chromium";
    return await travail({ page, contexte, version });
  } finally {
    await contexte?.close();
    serveur?.close();
    rmSync(sortie, { recursive: true, force: true });
    rmSync(profil, { recursive: true, force: true });
  }
}
