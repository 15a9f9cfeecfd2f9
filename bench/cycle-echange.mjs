// Owner-side exchange cycle benchmark in headless Chromium against the browser's real IndexedDB:
// rounds with nothing new, with one collaborator creation, modification or deletion, and the
// snapshot build. Each figure gives the median, worst and mean of its rounds.
// The host is a stand-in that answers at once, so the figures are the page's own share.
// Usage: node bench/cycle-echange.mjs [--lignes=10000] [--tours=20] [--sans-delta]
// (--sans-delta: the stand-in host knows no snapshot delta, so every changed text goes whole)
// Builds bench/cycle-echange-page.ts with Vite, serves it on 127.0.0.1, runs it, prints the timings (ms).
import { args, avecPageBench } from "./navigateur.mjs";

const options = {
  lignes: Number(args.lignes ?? 10000),
  tours: Number(args.tours ?? 20),
  delta: !args["sans-delta"],
};

await avecPageBench({ entree: "cycle-echange-page.ts", globale: "benchCycle", prefixe: "bench-cycle-" }, async ({ page, version }) => {
  const mesures = await page.evaluate((o) => globalThis.benchCycle(o), options);
  console.log(`Cycle d'échange — ${version}, ${options.lignes} lignes sur 5 modules, ${options.tours} tours par mesure${options.delta ? "" : ", sans delta"}`);
  for (const [nom, valeur] of Object.entries(mesures)) console.log(`  ${nom} : ${valeur}`);
});
