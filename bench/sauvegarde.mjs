// Backup benchmark in headless Chromium (real IndexedDB and Web Crypto), plus Node's own Web Crypto
// for the key derivation. Usage: node bench/sauvegarde.mjs [--lignes=10000] [--tours=3]
// Builds bench/sauvegarde-page.ts with Vite, serves it on 127.0.0.1, runs it, prints the figures.
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { webcrypto } from "node:crypto";

const ici = fileURLToPath(new URL(".", import.meta.url));
const modulesUi = join(ici, "..", "ui", "node_modules");
const { build } = await import(pathToFileURL(join(modulesUi, "vite", "dist", "node", "index.js")).href);
const { chromium } = await import(pathToFileURL(join(modulesUi, "playwright-core", "index.mjs")).href);

const args = Object.fromEntries(
  process.argv.slice(2).map((a) => a.replace(/^--/, "").split("=")).map(([k, v]) => [k, v ?? "1"]),
);
const options = { lignes: Number(args.lignes ?? 10000), tours: Number(args.tours ?? 3) };

async function derivationNode() {
  const t = performance.now();
  const m = await webcrypto.subtle.importKey("raw", new TextEncoder().encode("phrase de sauvegarde du banc"), "PBKDF2", false, ["deriveKey"]);
  await webcrypto.subtle.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: webcrypto.getRandomValues(new Uint8Array(16)), iterations: 600000 },
    m,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
  return Math.round(performance.now() - t);
}

const sortie = mkdtempSync(join(tmpdir(), "bench-sauvegarde-"));
const profil = mkdtempSync(join(tmpdir(), "bench-profil-"));
let serveur;
let contexte;
try {
  const node = [];
  for (let i = 0; i < options.tours; i++) node.push(await derivationNode());
  node.sort((a, b) => a - b);

  await build({
    configFile: false,
    root: ici,
    logLevel: "warn",
    build: {
      outDir: sortie,
      emptyOutDir: true,
      minify: true,
      lib: { entry: join(ici, "sauvegarde-page.ts"), formats: ["es"], fileName: () => "sauvegarde-page.js" },
    },
  });
  const html = '<!doctype html><meta charset="utf-8"><title>bench</title><script type="module" src="/sauvegarde-page.js"></script>';
  const script = readFileSync(join(sortie, "sauvegarde-page.js"));
  serveur = createServer((req, res) => {
    if (req.url === "/sauvegarde-page.js") res.writeHead(200, { "content-type": "text/javascript" }).end(script);
    else res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(html);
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
  // 127.0.0.1 is a secure context in Chromium, so Web Crypto is there as in the desktop window.
  await page.goto(adresse);
  await page.waitForFunction(() => typeof globalThis.benchSauvegarde === "function");
  const version = contexte.browser()?.version() ?? "chromium";
  const mesures = await page.evaluate((o) => globalThis.benchSauvegarde(o), options);
  console.log(`Sauvegarde chiffrée — ${version}, ${options.lignes} fiches sur 5 modules (ms sauf mention)`);
  console.log(`  dérivation PBKDF2 600 000 itérations, Web Crypto de Node ${process.version} (médiane de ${options.tours}) : ${node[Math.floor(node.length / 2)]}`);
  for (const [nom, valeur] of Object.entries(mesures)) console.log(`  ${nom} : ${valeur}`);
} finally {
  await contexte?.close();
  serveur?.close();
  rmSync(sortie, { recursive: true, force: true });
  rmSync(profil, { recursive: true, force: true });
}
