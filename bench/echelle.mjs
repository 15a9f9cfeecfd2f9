// Scale benchmark: the built interface with a family archive (by default 10 000 records over the
// five modules, two years of entries, each created then modified: 20 000 chained journal
// entries), measured in the page from the user's action to the result painted:
//   - opening each module from the side bar → its list drawn with its rows;
//   - a key in the search box ("c", "o", "l", then an erasure) → the filtered list drawn;
//   - the home screen → its counters and the coming-up card drawn;
//   - the journal screen → its rows drawn; "Vérifier l'intégrité SHA-256" → the verdict shown.
// Median (and max) of --repetitions runs (5 by default), printed as a table.
//
// Usage: node bench/echelle.mjs [--enregistrements=10000] [--repetitions=5] [--port=0] [--profil]
//          [--seulement=journal]
//   --seulement=journal: the same archive, but only the journal screen and its check are measured.
//   --profil: also writes a CPU profile of the five module openings, each followed by the home
//   screen, then of the journal screen and its check to echelle.cpuprofile (open it in the browser's Performance panel).
//
// The steps the page runs are the plain functions of bench/echelle-mesures.js: in the desktop
// window a WebDriver client hands the same functions to the page with
// `executeAsyncScript(scriptAsynchrone(fn), argument)` and runs the same sequence as `derouler`
// below (seed before the wizard, then wizard, then the measures).
// Traffic stays on 127.0.0.1: the page may reach nothing else.
import { writeFileSync } from "node:fs";
import { args, avecApplicationBench, importerPourNode } from "./navigateur.mjs";
import { assistant, attendreDemarrage, dernierJournal, mesurerClic, mesurerRecherche, semer } from "./echelle-mesures.js";

const ENREGISTREMENTS = Number(args.enregistrements ?? 10000);
const REPETITIONS = Math.max(1, Number(args.repetitions ?? 5));
const SEULEMENT = args.seulement ?? "tout";
if (!["tout", "journal"].includes(SEULEMENT)) throw new Error(`--seulement : « tout » ou « journal », pas « ${SEULEMENT} »`);
const RECHERCHE = "col";
const BASE = "kalixo_com_kalixo_nidora";
const UTILISATEUR = "proprietaire";
const STRUCTURE = "Archive familiale";
const JOUR_MS = 86_400_000;

const { CATALOGUE, genererArchive } = await importerPourNode("echelle-donnees.ts", "bench-echelle-donnees-");

function mediane(valeurs) {
  const t = [...valeurs].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
}

/**
 * The whole sequence over a driver: `executer(fn, argument)` runs one function of
 * echelle-mesures.js in the page and resolves to its result.
 */
export async function derouler(executer, { enregistrements = ENREGISTREMENTS, repetitions = REPETITIONS, seulement = SEULEMENT, journaliser = console.error, profiler } = {}) {
  // The seed goes in before the wizard, dated over the two years up to now; the wizard's own
  // entries then follow it in the chain.
  await executer(attendreDemarrage, {});
  const dernier = await executer(dernierJournal, { base: BASE });
  const fin = Date.now() - 60_000;
  const debut = Math.max(fin - 730 * JOUR_MS, dernier ? Date.parse(dernier.horodatage) + 1 : 0);
  const t0 = performance.now();
  const archive = genererArchive({ enregistrements, debutMs: debut, finMs: fin, hashPrecedent: dernier?.hash_courant, utilisateur: UTILISATEUR, recherche: RECHERCHE });
  journaliser(`archive générée : ${enregistrements} enregistrements, ${archive.journal.length} entrées de journal (${Math.round(performance.now() - t0)} ms)`);
  const t1 = performance.now();
  const PAQUET = 2000;
  for (const [table, lignes] of Object.entries(archive.tables)) {
    for (let i = 0; i < lignes.length; i += PAQUET) await executer(semer, { base: BASE, tables: { [table]: lignes.slice(i, i + PAQUET) }, journal: [] });
  }
  for (let i = 0; i < archive.journal.length; i += PAQUET) await executer(semer, { base: BASE, tables: {}, journal: archive.journal.slice(i, i + PAQUET) });
  journaliser(`archive semée dans la base de la page (${Math.round(performance.now() - t1)} ms)`);
  await executer(assistant, { identifiant: UTILISATEUR, pin: "246810", structure: STRUCTURE });

  const mesures = { ouverture: {}, touche: [], effacement: [], accueil: [], journal: [], verification: [] };
  let verdict = "";
  let lignesJournal = "";
  for (const m of CATALOGUE) mesures.ouverture[m.id] = [];
  for (let r = 0; r < repetitions; r++) {
    for (const m of seulement === "journal" ? [] : CATALOGUE) {
      const o = await executer(mesurerClic, { entree: m.nom, pret: { liste: archive.attendus.liste[m.id] } });
      mesures.ouverture[m.id].push(o.ms);
      if (m.id === "module1" || m.id === "module3") {
        const rch = await executer(mesurerRecherche, { texte: RECHERCHE, attendus: [...archive.attendus.recherche[m.id], archive.attendus.liste[m.id]] });
        mesures.touche.push(...rch.touches);
        mesures.effacement.push(rch.effacement);
      }
      const a = await executer(mesurerClic, { entree: "Accueil", pret: { accueil: archive.attendus.total } });
      mesures.accueil.push(a.ms);
    }
    const j = await executer(mesurerClic, { entree: "Audit", pret: { journal: true } });
    mesures.journal.push(j.ms);
    lignesJournal = j.texte;
    const v = await executer(mesurerClic, { bouton: "Vérifier l'intégrité SHA-256", pret: { verification: true } });
    mesures.verification.push(v.ms);
    verdict = v.texte;
    await executer(mesurerClic, { entree: "Accueil", pret: { accueil: archive.attendus.total } });
    journaliser(`répétition ${r + 1}/${repetitions} faite`);
  }
  if (profiler) await profiler(async () => {
    for (const m of seulement === "journal" ? [] : CATALOGUE) {
      await executer(mesurerClic, { entree: m.nom, pret: { liste: archive.attendus.liste[m.id] } });
      await executer(mesurerClic, { entree: "Accueil", pret: { accueil: archive.attendus.total } });
    }
    await executer(mesurerClic, { entree: "Audit", pret: { journal: true } });
    await executer(mesurerClic, { bouton: "Vérifier l'intégrité SHA-256", pret: { verification: true } });
  });
  return { mesures, verdict, lignesJournal, entreesJournal: archive.journal.length };
}

/** The results as a table: one line a figure, its goal, median and max. */
export function tableau({ mesures, verdict, lignesJournal }, titre) {
  const lignes = [];
  const ligne = (nom, valeurs, but) => {
    if (valeurs.length === 0) return; // not measured in this run
    const med = mediane(valeurs);
    lignes.push([nom, `${med.toFixed(1)}`, `${Math.max(...valeurs).toFixed(1)}`, `≤ ${but}`, med <= but ? "oui" : "NON"]);
  };
  for (const m of CATALOGUE) ligne(`ouverture ${m.nomCourt ?? m.id} → liste dessinée (${m.id})`, mesures.ouverture[m.id], 300);
  ligne("touche dans la recherche → liste filtrée", mesures.touche, 50);
  ligne("effacement d'un caractère → liste filtrée", mesures.effacement, 50);
  ligne("accueil → compteurs et « À venir » dessinés", mesures.accueil, 100);
  ligne(`journal → ${lignesJournal} lignes dessinées`, mesures.journal, 300);
  ligne(`vérification → « ${verdict} »`, mesures.verification, 1000);
  const entete = ["mesure", "médiane ms", "max ms", "but", "tenu"];
  const largeurs = entete.map((e, i) => Math.max(e.length, ...lignes.map((l) => l[i].length)));
  const format = (l) => l.map((c, i) => (i === 0 ? c.padEnd(largeurs[i]) : c.padStart(largeurs[i]))).join(" | ");
  return [titre, format(entete), largeurs.map((l) => "-".repeat(l)).join("-|-"), ...lignes.map(format)].join("\n");
}

if (import.meta.url === `file://${process.argv[1]}`) {
  await avecApplicationBench({ prefixe: "bench-echelle-" }, async ({ page, contexte, version }) => {
    const executer = (fn, argument) => page.evaluate(fn, argument);
    const profiler = args.profil
      ? async (travail) => {
          const cdp = await contexte.newCDPSession(page);
          await cdp.send("Profiler.enable");
          await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
          await cdp.send("Profiler.start");
          await travail();
          const { profile } = await cdp.send("Profiler.stop");
          writeFileSync("echelle.cpuprofile", JSON.stringify(profile));
          console.error("profil écrit dans echelle.cpuprofile");
        }
      : undefined;
    const resultat = await derouler(executer, { profiler });
    console.log(
      tableau(
        resultat,
        `Échelle — Chromium ${version}, ${ENREGISTREMENTS} enregistrements sur 5 modules, ${resultat.entreesJournal} entrées de journal semées, médiane de ${REPETITIONS} répétitions`,
      ),
    );
  });
}
