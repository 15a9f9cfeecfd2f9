// Resident memory of the desktop host while its LAN server feeds two phones: the real window under
// WebDriver (Xvfb + WebKitWebDriver, --automation), an owner with the examples and two operators
// invited, the server started from the team screen, two headless Chromium phones joined on
// loopback (their pages refresh from the server on their own; one of them saves a meal now and
// then). VmRSS of the host process and of its WebKit web process is sampled at a fixed interval.
//
//   node bench/memoire-hote.mjs [--duree=600] [--intervalle=10] [--ecriture=45]
//     --duree       seconds of sampling after the phones joined
//     --intervalle  seconds between samples
//     --ecriture    seconds between the first phone's saves
//
// Prints one line per sample, then for each process the first and last sample, the least and most,
// and the drift (least-squares slope over the run, in MiB per 10 minutes). Not part of `make test`.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ici = fileURLToPath(new URL(".", import.meta.url));
const racineUi = join(ici, "..", "ui");
const { runnerImport } = await import(pathToFileURL(join(racineUi, "node_modules", "vite", "dist", "node", "index.js")).href);

const args = Object.fromEntries(
  process.argv.slice(2).map((a) => a.replace(/^--/, "").split("=")).map(([k, v]) => [k, v ?? "1"]),
);
const duree = Number(args.duree ?? 600) * 1000;
const intervalle = Number(args.intervalle ?? 10) * 1000;
const periodeEcriture = Number(args.ecriture ?? 45) * 1000;

const charger = async (chemin) => (await runnerImport(join(racineUi, chemin), { root: racineUi, configFile: false, logLevel: "warn" })).module;
const pilote = await charger("e2e/fenetre-pilote.ts");
const outils = await charger("e2e/outils.ts");
const pages = await charger("e2e/module-pages.ts");

const manque = pilote.outilsManquants();
if (manque.length > 0) {
  console.error(`Outil(s) absent(s) : ${manque.join(", ")}.`);
  process.exit(2);
}

/** VmRSS of a process in KiB (0 once it has ended). */
function rss(pid) {
  try {
    const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

const mio = (kib) => (kib / 1024).toFixed(1);

/** Least-squares slope of y over x. */
function pente(points) {
  const n = points.length;
  if (n < 2) return 0;
  const mx = points.reduce((s, p) => s + p[0], 0) / n;
  const my = points.reduce((s, p) => s + p[1], 0) / n;
  const num = points.reduce((s, p) => s + (p[0] - mx) * (p[1] - my), 0);
  const den = points.reduce((s, p) => s + (p[0] - mx) ** 2, 0);
  return den === 0 ? 0 : num / den;
}

async function ajouterRepas(page, menu) {
  const e = pages.espace(page, "module3");
  const f = pages.formulaire(page);
  await e.ajouter.click();
  await f.champ("detail_menu").fill(menu);
  await f.champ("quantite").fill("1");
  await f.champ("prix_unitaire").fill("500");
  await f.enregistrer.click();
  await e.ligne(menu).first().waitFor({ timeout: 30_000 });
}

let fenetre = null;
let navigateur = null;
const chromiums = [];
try {
  fenetre = await pilote.Fenetre.ouvrir({ ecrans: [93, 92, 91], portsPilote: [4499, 4498, 4497, 4496], prefixe: "kalixo-memoire-" });
  const f = fenetre;
  const p = outils.PROPRIETAIRE;
  await f.saisir("Identifiant du Propriétaire *", p.identifiant);
  await f.saisir("Code PIN personnel (6 chiffres) *", p.pin);
  await f.cliquer("Configurer ma structure");
  await f.saisir("Nom de votre structure", p.nomOrganisme);
  await f.cliquer("Créer le compte et démarrer");
  await f.titre(`Tableau de bord — ${p.nomOrganisme}`, outils.ATTENTE_PIN);
  await f.cliquer("Charger des exemples (5 modules)");
  await f.attendre(async () => (await f.trouver("Charger des exemples (5 modules)")) === null, "exemples chargés");

  await f.cliquer("Équipe", { dans: 'nav[aria-label="Navigation principale"]' });
  await f.titre("Équipe & Wi-Fi local");
  const codes = [await f.inviterOperateur("Papa Mabiala", "papa"), await f.inviterOperateur("Tata Nsimba", "tata")];
  const port = await pilote.portLibreParmi([18499, 18498, 18497, 18496]);
  await f.serveurSurPort(port);
  await f.cliquer("Activer le partage Wi-Fi local");
  await f.message(/^Partage Wi-Fi local actif sur /);

  navigateur = await outils.lancerNavigateur();
  for (const pr of pilote.descendants(process.pid)) if (/chrom/i.test(pr.nom)) chromiums.push(pr);
  const telephones = [];
  for (const [i, code] of codes.entries()) {
    const contexte = await navigateur.newContext({ viewport: outils.FORMATS.telephone, locale: "fr-FR" });
    const page = await contexte.newPage();
    await outils.rejoindreEquipe(page, `http://127.0.0.1:${port}/rejoindre-equipe?invite=${code}`, i === 0 ? "482615" : "593726");
    await pages.ouvrirModule(page, "module3");
    telephones.push(page);
  }
  // The owner looks at the meals list the phone writes to.
  await f.cliquer(pages.espace(telephones[0], "module3").module.nom, { dans: 'nav[aria-label="Navigation principale"]' });

  const series = new Map([
    ["hôte", []],
    ["processus web", []],
  ]);
  const debut = Date.now();
  let prochaineEcriture = debut + periodeEcriture;
  let ecritures = 0;
  console.log("t (s)\thôte (Mio)\tprocessus web (Mio)\tenregistrements du téléphone");
  for (let t = 0; t <= duree; t += intervalle) {
    while (Date.now() < debut + t) {
      if (Date.now() >= prochaineEcriture) {
        ecritures += 1;
        await ajouterRepas(telephones[0], `Repas du banc ${ecritures}`);
        prochaineEcriture += periodeEcriture;
      }
      await pilote.pause(Math.min(250, Math.max(0, debut + t - Date.now())));
    }
    const hote = rss(f.hote.pid);
    const web = f.processusWeb().reduce((s, pr) => s + rss(pr.pid), 0);
    series.get("hôte").push([t / 1000, hote]);
    series.get("processus web").push([t / 1000, web]);
    console.log(`${t / 1000}\t${mio(hote)}\t${mio(web)}\t${ecritures}`);
  }
  const attendu = await f.lireStore("kalixo_com_kalixo_nidora", "alimentation_bebe");
  const recus = attendu.filter((r) => String(r.detail_menu).startsWith("Repas du banc")).length;
  console.log(`\nRepas du téléphone reçus dans la base de la fenêtre : ${recus} sur ${ecritures}.`);
  for (const [nom, points] of series) {
    const valeurs = points.map((pt) => pt[1]);
    const derive = pente(points) * 600;
    console.log(
      `${nom} : premier ${mio(valeurs[0])} Mio, dernier ${mio(valeurs.at(-1))} Mio, ` +
        `min ${mio(Math.min(...valeurs))} Mio, max ${mio(Math.max(...valeurs))} Mio, dérive ${mio(derive)} Mio / 10 min`,
    );
  }
} finally {
  await navigateur?.close().catch(() => undefined);
  for (const pr of chromiums) pilote.terminer(pr);
  await fenetre?.fermer();
}
