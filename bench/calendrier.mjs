// Vaccination calendar benchmark: the built interface with N vaccination records (10 000 by
// default, over the six contacts and the four statuses, two years of dates) and a baby profile,
// measured in the page from the click on the home card's "Calendrier PEV" to the six contacts with
// their states painted; then back to the home screen. The first opening may fetch the screen's
// chunk if the idle preload has not yet; the median and max of --repetitions openings are printed.
//
// Usage: node bench/calendrier.mjs [--enregistrements=10000] [--repetitions=7]
// Traffic stays on 127.0.0.1: the page may reach nothing else.
import { loadavg } from "node:os";
import { args, avecApplicationBench, importerPourNode } from "./navigateur.mjs";
import { assistant, attendreDemarrage, semer } from "./echelle-mesures.js";

const ENREGISTREMENTS = Number(args.enregistrements ?? 10000);
const REPETITIONS = Math.max(1, Number(args.repetitions ?? 7));
const BASE = "kalixo_com_kalixo_nidora";
const JOUR_MS = 86_400_000;

const { CATALOGUE } = await importerPourNode("echelle-donnees.ts", "bench-calendrier-donnees-");
const vaccins = CATALOGUE.find((m) => m.id === "module1");
const options = vaccins.champs.find((c) => c.cle === "nom_vaccin").options;
const statuts = vaccins.champs.find((c) => c.cle === "statut").options;

const jj = (ms) => {
  const d = new Date(ms);
  return `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
};

function enregistrements(n) {
  const fin = Date.now() - JOUR_MS;
  const debut = fin - 730 * JOUR_MS;
  return Array.from({ length: n }, (_, i) => {
    const ms = debut + ((fin - debut) * i) / n;
    const iso = new Date(ms).toISOString();
    return {
      id: `bench-vac-${i}`,
      op_uuid: `bench-op-${i}`,
      version_enregistrement: 1,
      cree_le: iso,
      modifie_le: iso,
      est_formation: false,
      est_exemple: false,
      code_vaccin: `VAC-B-${String(i).padStart(5, "0")}`,
      date_injection: jj(ms),
      date_rappel: jj(ms + 28 * JOUR_MS),
      nom_vaccin: options[i % options.length],
      centre_sante: "Centre PMI",
      numero_lot: `LOT-${i}`,
      quantite: 1,
      prix_unitaire: 1000,
      montant_total: 1000,
      montant_verse: 1000,
      reste_a_payer: 0,
      statut: statuts[(i >> 3) % statuts.length],
      observations: "",
    };
  });
}

/** In the page: click → six contacts with their states drawn → next frame painted. */
async function ouvrirCalendrier({ delai = 30_000 }) {
  const bouton = [...document.querySelectorAll(".croissance-a-venir button")].find((b) => b.textContent.trim() === "Calendrier PEV");
  if (!bouton) throw new Error("bouton « Calendrier PEV » introuvable");
  await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
  const t0 = performance.now();
  bouton.click();
  await new Promise((ok, ko) => {
    const tour = () => {
      if (document.querySelectorAll(".calendrier-tableau tbody tr .calendrier-badge").length === 6) ok();
      else if (performance.now() - t0 > delai) ko(new Error("calendrier non dessiné"));
      else requestAnimationFrame(tour);
    };
    tour();
  });
  await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
  return { ms: performance.now() - t0, etats: [...document.querySelectorAll(".calendrier-badge")].map((b) => b.textContent) };
}

const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
};

await avecApplicationBench({ prefixe: "bench-calendrier-" }, async ({ page, version }) => {
  await page.evaluate(attendreDemarrage, {});
  const lignes = enregistrements(ENREGISTREMENTS);
  for (let i = 0; i < lignes.length; i += 2000) await page.evaluate(semer, { base: BASE, tables: { vaccinations_bebe: lignes.slice(i, i + 2000) }, journal: [] });
  await page.evaluate(assistant, { identifiant: "proprietaire", pin: "246810", structure: "Archive familiale" });

  // The baby's profile, through the growth screen's form: born 200 days ago.
  const barre = page.getByRole("navigation", { name: "Navigation principale" });
  await barre.getByRole("button", { name: CATALOGUE[1].nom }).click();
  await page.locator(".espace-outils").getByRole("button", { name: "Courbes OMS" }).click();
  await page.getByLabel("Prénom de bébé").fill("Léa");
  await page.getByRole("textbox", { name: "Date de naissance" }).fill(jj(Date.now() - 200 * JOUR_MS));
  await page.getByLabel("Sexe").selectOption({ label: "Fille" });
  await page.getByRole("button", { name: "Enregistrer le profil" }).click();
  await page.getByRole("heading", { level: 1, name: /— Léa$/ }).waitFor();

  const mesures = [];
  let etats = [];
  for (let r = 0; r < REPETITIONS; r++) {
    await barre.getByRole("button", { name: "Accueil" }).click();
    await page.getByRole("region", { name: "À venir" }).getByRole("button", { name: "Calendrier PEV" }).waitFor();
    const o = await page.evaluate(ouvrirCalendrier, {});
    mesures.push(o.ms);
    etats = o.etats;
  }
  const f = (v) => `${v.toFixed(1)} ms`;
  console.log(`Calendrier vaccinal — Chromium ${version}, ${ENREGISTREMENTS} vaccinations, charge de la machine ${loadavg()[0].toFixed(1)}`);
  console.log(`  clic « Calendrier PEV » (accueil) → six contacts dessinés : première ${f(mesures[0])}, médiane ${f(mediane(mesures))}, max ${f(Math.max(...mesures))} (${REPETITIONS} ouvertures ; but ≤ 100 ms)`);
  console.log(`  états : ${etats.join(" · ")}`);
});
