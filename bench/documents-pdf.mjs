// Document benchmark in headless Chromium: the first PDF request's lazy load of the PDF writer and
// its fonts, and a 500-row statement rendered with the full document description against the
// same cells rendered as a plain table in the same run (goal: at most 1.2 times the plain table).
// Usage: node bench/documents-pdf.mjs [--lignes=500] [--repetitions=9]
// Builds bench/documents-page.ts with Vite, serves it on 127.0.0.1, runs it, prints the timings (ms).
import { args, avecPageBench } from "./navigateur.mjs";

const options = { lignes: Number(args.lignes ?? 500), repetitions: Number(args.repetitions ?? 9) };

function mediane(valeurs) {
  const t = [...valeurs].sort((a, b) => a - b);
  return t[Math.floor(t.length / 2)];
}

await avecPageBench(
  {
    entree: "documents-page.ts",
    globale: "benchDocuments",
    genre: "object",
    prefixe: "bench-documents-",
    options: { chunkSizeWarningLimit: 4096 },
    erreursDePage: true,
  },
  async ({ page, contexte, version }) => {
    // CPU time of the page's main thread, which runs the whole PDF rendering: on a loaded machine it
    // moves far less than the elapsed time.
    const cdp = await contexte.newCDPSession(page);
    await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
    const tempsFil = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "ThreadTime").value * 1000;
    const mesurer = async (nom) => {
      const avant = await tempsFil();
      const ecoule = await page.evaluate((n) => globalThis.benchDocuments[n](), nom);
      return { ecoule, cpu: (await tempsFil()) - avant };
    };
    const cpuAvant = await tempsFil();
    const prep = await page.evaluate((o) => globalThis.benchDocuments.preparer(o), { lignes: options.lignes });
    const document = [];
    const tableau = [];
    const tableauGras = [];
    for (let i = 0; i < options.repetitions; i++) {
      document.push(await mesurer("document"));
      tableau.push(await mesurer("tableau"));
      tableauGras.push(await mesurer("tableauGras"));
    }
    const md = (l, k) => mediane(l.map((x) => x[k]));
    const mn = (l, k) => Math.min(...l.map((x) => x[k]));
    console.log(`Documents — ${version}, ${options.lignes} lignes, ${options.repetitions} répétitions alternées (ms)`);
    console.log(`  chargement paresseux du moteur PDF et de ses polices (1re demande) : ${prep.chargement.toFixed(1)} écoulés`);
    console.log(`  préparation complète, 1er rendu de chacun compris : ${((await tempsFil()) - cpuAvant).toFixed(0)} CPU`);
    for (const [nom, l, p] of [["état, description complète", document, prep.pagesDocument], ["mêmes cellules, tableau simple", tableau, prep.pagesTableau], ["tableau simple, en-têtes en gras", tableauGras, prep.pagesTableau]]) {
      console.log(`  ${nom} (${p} pages) : CPU médiane ${md(l, "cpu").toFixed(1)}, meilleur ${mn(l, "cpu").toFixed(1)} ; écoulé médiane ${md(l, "ecoule").toFixed(1)}`);
    }
    console.log(`  rapport document / tableau simple à en-têtes gras : CPU ${(md(document, "cpu") / md(tableauGras, "cpu")).toFixed(2)} (médianes)`);
    console.log(`  rapport document / tableau simple : CPU ${(md(document, "cpu") / md(tableau, "cpu")).toFixed(2)} (médianes), ${(mn(document, "cpu") / mn(tableau, "cpu")).toFixed(2)} (meilleurs) ; écoulé ${(md(document, "ecoule") / md(tableau, "ecoule")).toFixed(2)}`);
    // Each statement is rendered right before its plain table: the ratio of each such pair sees the
    // same load on a shared machine, and their median moves less than the ratio of two medians.
    const paires = document.map((d, i) => d.cpu / tableau[i].cpu).sort((a, b) => a - b);
    const quartile = (f) => paires[Math.floor((paires.length - 1) * f)];
    console.log(`  rapports appariés document / tableau simple : CPU médiane ${quartile(0.5).toFixed(2)} (quartiles ${quartile(0.25).toFixed(2)} – ${quartile(0.75).toFixed(2)})`);
  },
);
