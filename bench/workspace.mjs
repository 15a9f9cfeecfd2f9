// Module workspace benchmark: the built interface in headless Chromium with N records in module 1.
// Measures, in the page, the time from the click that opens the module to the list drawn, and from
// a key press in the search box to the filtered list drawn (next frame after the update).
// Usage: node bench/workspace.mjs [--lignes=5000] [--repetitions=5]
// Traffic stays on 127.0.0.1: every other address is refused by the page's router.
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ici = fileURLToPath(new URL(".", import.meta.url));
const dossierUi = join(ici, "..", "ui");
const modulesUi = join(dossierUi, "node_modules");
const { build } = await import(pathToFileURL(join(modulesUi, "vite", "dist", "node", "index.js")).href);
const { chromium } = await import(pathToFileURL(join(modulesUi, "playwright-core", "index.mjs")).href);

const args = Object.fromEntries(process.argv.slice(2).map((a) => a.replace(/^--/, "").split("=")).map(([k, v]) => [k, v ?? "1"]));
const LIGNES = Number(args.lignes ?? 5000);
const REPETITIONS = Number(args.repetitions ?? 5);
const NOM_MODULE = "Carnet de vaccinations (PEV 0–24 mois), rappels et doses administrées";

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".png": "image/png", ".ico": "image/x-icon" };

function mediane(valeurs) {
  const t = [...valeurs].sort((a, b) => a - b);
  return t[Math.floor(t.length / 2)];
}

/** In the page: clicks `selecteur`, waits until `pret()` holds, then for the next painted frame. */
async function mesurerClic(page, nomBouton, attendu) {
  return page.evaluate(
    async ({ nomBouton, attendu }) => {
      const bouton = [...document.querySelectorAll('nav[aria-label="Navigation principale"] button')].find((b) => b.textContent === nomBouton);
      const t0 = performance.now();
      bouton.click();
      await new Promise((ok) => {
        const verifier = () => {
          const compte = document.querySelector(".espace-compte")?.textContent;
          if (compte === attendu && document.querySelector("table.table-enregistrements tbody tr[data-id]")) ok();
          else requestAnimationFrame(verifier);
        };
        verifier();
      });
      await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
      return performance.now() - t0;
    },
    { nomBouton, attendu },
  );
}

/** Key press → filtered list painted: keydown time to the frame after React's update. */
async function mesurerTouche(page, touche, attendu) {
  await page.evaluate(() => {
    const boite = document.querySelector('input[type="search"]');
    globalThis.__mesure = new Promise((ok) => {
      let t0 = 0;
      boite.addEventListener("keydown", (e) => (t0 = e.timeStamp), { once: true, capture: true });
      boite.addEventListener(
        "input",
        () => {
          // React's handler runs after this capture listener, in the same task; the list is drawn
          // before the next frame.
          requestAnimationFrame(() => setTimeout(() => ok(performance.now() - t0), 0));
        },
        { once: true, capture: true },
      );
    });
  });
  await page.keyboard.press(touche);
  const duree = await page.evaluate(() => globalThis.__mesure);
  const compte = await page.locator(".espace-compte").textContent();
  if (attendu !== undefined && compte !== attendu) throw new Error(`compte inattendu après « ${touche} » : ${compte} (attendu ${attendu})`);
  return duree;
}

const sortie = mkdtempSync(join(tmpdir(), "bench-espace-"));
let serveur;
let navigateur;
try {
  await build({ configFile: join(dossierUi, "vite.config.ts"), logLevel: "warn", build: { outDir: sortie, emptyOutDir: true } });
  serveur = createServer((req, res) => {
    let fichier = normalize(join(sortie, decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)));
    if (!fichier.startsWith(sortie + sep) || !statSync(fichier, { throwIfNoEntry: false })?.isFile()) fichier = join(sortie, "index.html");
    res.writeHead(200, { "content-type": TYPES[extname(fichier)] ?? "application/octet-stream" }).end(readFileSync(fichier));
  });
  await new Promise((ok) => serveur.listen(0, "127.0.0.1", ok));
  const adresse = `http://127.0.0.1:${serveur.address().port}/`;

  navigateur = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = await navigateur.newPage({ viewport: { width: 1280, height: 800 }, locale: "fr-FR" });
  await page.route("**/*", (route) => (route.request().url().startsWith(adresse) ? route.continue() : route.abort()));
  await page.goto(adresse);

  // Owner account through the first-start wizard.
  await page.getByLabel("Identifiant du Propriétaire *").fill("proprietaire");
  await page.getByLabel("Code PIN personnel (6 chiffres) *").fill("246810");
  await page.getByRole("button", { name: "Configurer ma structure" }).click();
  await page.getByLabel("Nom de votre structure").fill("Banc d'essai");
  await page.getByRole("button", { name: "Créer le compte et démarrer" }).click();
  await page.getByRole("heading", { name: "Tableau de bord — Banc d'essai" }).waitFor({ timeout: 60_000 });

  // N vaccination records, written straight into the store; one in ten mentions "École".
  await page.evaluate(async (n) => {
    const vaccins = ["BCG + Polio 0 (Naissance)", "Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)", "Penta 3 + Polio 3 + VPI (14 sem.)"];
    const statuts = ["Administré & Validé", "Programmé — À venir", "Rappel imminent", "Reporté (fièvre)"];
    const db = await new Promise((ok, ko) => {
      const r = indexedDB.open("kalixo_com_kalixo_nidora");
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    await new Promise((ok, ko) => {
      const t = db.transaction("vaccinations_bebe", "readwrite");
      const s = t.objectStore("vaccinations_bebe");
      const base = Date.UTC(2026, 0, 1);
      for (let i = 0; i < n; i++) {
        const jour = String((i % 28) + 1).padStart(2, "0");
        const mois = String((i % 12) + 1).padStart(2, "0");
        const quantite = (i % 3) + 1;
        const prix = 500 * ((i % 5) + 1);
        s.put({
          id: crypto.randomUUID(),
          op_uuid: crypto.randomUUID(),
          version_enregistrement: 1,
          cree_le: new Date(base + i * 60000).toISOString(),
          modifie_le: new Date(base + i * 60000).toISOString(),
          est_exemple: false,
          est_formation: false,
          code_vaccin: `VAC-2026-${String(i).padStart(5, "0")}`,
          date_injection: `${jour}/${mois}/2026`,
          date_rappel: `${jour}/${mois}/2027`,
          nom_vaccin: vaccins[i % vaccins.length],
          centre_sante: i % 10 === 0 ? `École de santé ${i}` : `PMI Poto-Poto ${i % 50}`,
          numero_lot: `LOT-${i}`,
          quantite,
          prix_unitaire: prix,
          montant_total: quantite * prix,
          montant_verse: prix,
          reste_a_payer: Math.max(0, quantite * prix - prix),
          statut: statuts[i % statuts.length],
          observations: `Suivi ${i} : RAS.`,
        });
      }
      t.oncomplete = () => ok();
      t.onerror = () => ko(t.error);
    });
    db.close();
    // Announced as a page of the application announces its writes: the application keeps whole
    // stores in memory while nothing says otherwise.
    const canal = new BroadcastChannel("kalixo_com_kalixo_nidora-ecritures");
    canal.postMessage("vaccinations_bebe");
    canal.close();
  }, LIGNES);

  const ouverture = [];
  const recherche = [];
  const effacement = [];
  const nomAccueil = "Accueil";
  for (let r = 0; r < REPETITIONS; r++) {
    ouverture.push(await mesurerClic(page, NOM_MODULE, `${LIGNES} éléments`));
    const boite = page.getByRole("searchbox", { name: `Rechercher dans ${NOM_MODULE}` });
    await boite.click();
    // "col" narrows the records to the tenth whose centre is an "École" (accents ignored).
    recherche.push(await mesurerTouche(page, "c", undefined));
    recherche.push(await mesurerTouche(page, "o", undefined));
    recherche.push(await mesurerTouche(page, "l", `${LIGNES / 10} éléments`));
    effacement.push(await mesurerTouche(page, "Backspace", undefined));
    await boite.fill("");
    await page.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: nomAccueil }).click();
    await page.getByRole("heading", { name: "Tableau de bord — Banc d'essai" }).waitFor();
  }
  const version = navigateur.version();
  const f = (v) => `${v.toFixed(1)} ms`;
  console.log(`Espace de travail — Chromium ${version}, ${LIGNES} enregistrements dans le module 1, ${REPETITIONS} répétitions`);
  console.log(`  ouverture du module → liste dessinée : médiane ${f(mediane(ouverture))}, max ${f(Math.max(...ouverture))}`);
  console.log(`  touche dans la recherche → liste filtrée dessinée : médiane ${f(mediane(recherche))}, max ${f(Math.max(...recherche))}`);
  console.log(`  effacement d'un caractère → liste dessinée : médiane ${f(mediane(effacement))}, max ${f(Math.max(...effacement))}`);
} finally {
  await navigateur?.close();
  serveur?.close();
  rmSync(sortie, { recursive: true, force: true });
}
