// Journal-read benchmark in headless Chromium: ways of reading the whole journal and the hashing
// alone. For each, the median (min–max) of --tours runs of the wall time and of the CPU time spent
// by the browser's processes meanwhile (from /proc: steadier than the wall time on a
// loaded machine; the database works in another process than the page).
// Usage: node bench/journal-lecture.mjs [--entrees=20001] [--tours=5] [--seules=application,getAllIndex]
import { readFileSync, readdirSync } from "node:fs";
import { args, avecPageBench } from "./navigateur.mjs";

const N = Number(args.entrees ?? 20001);
const TOURS = Math.max(1, Number(args.tours ?? 5));
const SEULES = args.seules?.split(",");
const TICK_MS = 10; // USER_HZ = 100 on Linux

const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
};

/** CPU time (ms) of the browser started here (found by its profile folder) and of its descendants. */
function cpuChromium() {
  const processus = [];
  for (const pid of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const champs = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const commande = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      const racine = commande.includes("bench-journal-lecture-profil-") && !commande.includes("--type=");
      const genre = /--type=([a-z-]+)/.exec(commande)?.[1] ?? "browser";
      const service = /--utility-sub-type=([A-Za-z.]+)/.exec(commande)?.[1];
      processus.push({ pid: Number(pid), parent: Number(champs[1]), racine, genre: service ? `${genre}:${service}` : genre, ms: (Number(champs[11]) + Number(champs[12])) * TICK_MS });
    } catch {
      /* gone meanwhile */
    }
  }
  const retenus = new Set(processus.filter((p) => p.racine).map((p) => p.pid));
  for (let change = true; change; ) {
    change = false;
    for (const p of processus) if (!retenus.has(p.pid) && retenus.has(p.parent)) change = retenus.add(p.pid) && true;
  }
  const parGenre = {};
  for (const p of processus) if (retenus.has(p.pid)) parGenre[p.genre] = (parGenre[p.genre] ?? 0) + p.ms;
  return parGenre;
}

await avecPageBench({ entree: "journal-lecture-page.ts", globale: "benchJournal", genre: "object", prefixe: "bench-journal-lecture-", erreursDePage: true }, async ({ page, version }) => {
  const noms = (await page.evaluate((n) => globalThis.benchJournal.preparer({ n }), N)).filter((n) => !SEULES || SEULES.includes(n));
  const mesures = Object.fromEntries(noms.map((n) => [n, { mur: [], cpu: [] }]));
  for (let t = 0; t < TOURS; t++) {
    for (const nom of noms) {
      const c0 = cpuChromium();
      const mur = await page.evaluate((n) => globalThis.benchJournal.mesurer(n), nom);
      const c1 = cpuChromium();
      mesures[nom].mur.push(mur);
      let total = 0;
      for (const [genre, ms] of Object.entries(c1)) {
        total += ms - (c0[genre] ?? 0);
        (mesures[nom][genre] ??= []).push(ms - (c0[genre] ?? 0));
      }
      mesures[nom].cpu.push(total);
    }
  }
  console.log(`Lecture du journal — Chromium ${version}, ${N} entrées, médiane (min–max) de ${TOURS} tours, ms`);
  console.log(`  ${"variante".padEnd(24)} ${"mur".padStart(8)} ${"".padEnd(12)} ${"CPU".padStart(8)}`);
  const f = (v) => `${mediane(v).toFixed(0).padStart(8)} ${`(${Math.min(...v).toFixed(0)}–${Math.max(...v).toFixed(0)})`.padEnd(12)}`;
  for (const [nom, m] of Object.entries(mesures)) {
    const { mur, cpu, ...parGenre } = m;
    const detail = Object.entries(parGenre).filter(([, v]) => mediane(v) > 0).map(([g, v]) => `${g} ${mediane(v).toFixed(0)}`).join(", ");
    console.log(`  ${nom.padEnd(24)} ${f(mur)} ${f(cpu)} ${detail}`);
  }
});
