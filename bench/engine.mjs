// Engine benchmark in headless Chromium against the browser's real IndexedDB.
// Usage: node bench/engine.mjs [--lignes=10000] [--ecritures=1000] [--amorcage=restauration|ecritures]
// Builds bench/engine-page.ts with Vite, serves it on 127.0.0.1, runs it, prints the timings (ms).
import { args, avecPageBench } from "./navigateur.mjs";

const options = {
  lignes: Number(args.lignes ?? 10000),
  ecritures: Number(args.ecritures ?? 1000),
  amorcageParEcritures: args.amorcage === "ecritures",
};

await avecPageBench({ entree: "engine-page.ts", globale: "benchMoteur", prefixe: "bench-moteur-" }, async ({ page, version }) => {
  const mesures = await page.evaluate((o) => globalThis.benchMoteur(o), options);
  console.log(`Moteur — ${version}, ${options.lignes} lignes sur 5 modules, ${options.ecritures} écritures (ms)`);
  for (const [nom, valeur] of Object.entries(mesures)) console.log(`  ${nom} : ${valeur}`);
});
