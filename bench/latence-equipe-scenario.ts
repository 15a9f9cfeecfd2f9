// Scenario of the team latency benchmark (loaded by bench/latence-equipe.mjs): a real host in
// command mode behind a page-side stand-in for the web view's bridge, the owner's page, and two
// collaborators' phones in headless Chromium, all on loopback. Each save on the first phone is
// timed until the record is in the owner's database and until the second phone shows it.
import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { ATTENTE_PIN, FORMATS, creerProprietaire, demarrerServeur, lancerNavigateur, rejoindreEquipe as rejoindre } from "../ui/e2e/outils";
import { espace, formulaire, ouvrirModule } from "../ui/e2e/module-pages";
import { brancherPont, HoteCommandes } from "../ui/e2e/hote-commandes";
import { tablesDeBanc } from "./lignes-page";

const BINAIRE = fileURLToPath(new URL("../build/kalixo-nidora", import.meta.url));
const BASE = "kalixo_com_kalixo_nidora";

async function compterRepas(page: Page, menu: string): Promise<number> {
  return page.evaluate(
    async ({ base, menu }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(base);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      try {
        const lignes = await new Promise<Record<string, unknown>[]>((ok, ko) => {
          const r = db.transaction("alimentation_bebe", "readonly").objectStore("alimentation_bebe").getAll();
          r.onsuccess = () => ok(r.result as Record<string, unknown>[]);
          r.onerror = () => ko(r.error);
        });
        return lignes.filter((l) => l.detail_menu === menu).length;
      } finally {
        db.close();
      }
    },
    { base: BASE, menu },
  );
}

/** Creates a collaborator on the team screen; the six-digit code of its invitation (not `avant`). */
async function creerCollaborateur(page: Page, nom: string, identifiant: string, avant = ""): Promise<string> {
  await page.getByLabel("Nom complet *").fill(nom);
  await page.getByLabel("Identifiant *").fill(identifiant);
  await page.getByLabel("Mot de passe *").fill("depart1");
  await page.getByLabel("PIN (6 chiffres) *").fill("111111");
  await page.getByLabel("Rôle").selectOption("operateur");
  await page.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }).click();
  const message = page.getByRole("status").filter({ hasText: /^Collaborateur créé/ }).filter({ hasNotText: avant || "\u0000" });
  await message.waitFor({ timeout: ATTENTE_PIN });
  return (await message.textContent())!.match(/\d{6}/)![0];
}

/** Stores the benchmark lines straight into the owner's module stores (before the server starts). */
async function remplir(page: Page, lignes: number): Promise<void> {
  await page.evaluate(
    async ({ base, tables }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(base);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      try {
        const t = db.transaction(Object.keys(tables), "readwrite");
        for (const [nom, liste] of Object.entries(tables)) for (const l of liste as object[]) t.objectStore(nom).put(l);
        await new Promise((ok, ko) => {
          t.oncomplete = ok;
          t.onerror = () => ko(t.error);
        });
      } finally {
        db.close();
      }
      // Announced as a page of the application announces its writes: the application keeps
      // whole stores in memory while nothing says otherwise.
      const canal = new BroadcastChannel(`${base}-ecritures`);
      for (const nom of Object.keys(tables)) canal.postMessage(nom);
      canal.close();
    },
    { base: BASE, tables: tablesDeBanc(lignes) },
  );
}

export function resume(temps: number[]): string {
  const t = [...temps].sort((a, b) => a - b);
  const m = t.length >> 1;
  const mediane = t.length % 2 ? t[m] : (t[m - 1] + t[m]) / 2;
  return `médiane ${mediane.toFixed(0)} ms, pire ${t[t.length - 1].toFixed(0)} ms, meilleur ${t[0].toFixed(0)} ms`;
}

/**
 * `n` meals saved on `auteur`, each timed from the click on save (t0, Date.now() scale) until
 * `chezProprietaire(menu, t0)` answers its delay and until `lecteur`'s meals list shows it.
 */
export async function chronometrer(
  auteur: Page,
  lecteur: Page,
  n: number,
  chezProprietaire: (menu: string, t0: number) => Promise<number>,
): Promise<{ versProprietaire: number[]; versTelephone: number[] }> {
  const versProprietaire: number[] = [];
  const versTelephone: number[] = [];
  for (let i = 0; i < n; i++) {
    const menu = `Mesure de latence ${i + 1}`;
    const e = espace(auteur, "module3");
    const f = formulaire(auteur);
    await e.ajouter.click();
    await f.champ("detail_menu").fill(menu);
    await f.champ("quantite").fill("2");
    await f.champ("prix_unitaire").fill("300");
    // Let the previous record settle everywhere, and start at a random point of the cycles.
    await new Promise((ok) => setTimeout(ok, 500 + Math.random() * 2000));
    const t0 = Date.now();
    await f.enregistrer.click();
    const chezLecteur = espace(lecteur, "module3")
      .ligne(menu)
      .first()
      .waitFor({ timeout: 30_000 })
      .then(() => Date.now() - t0);
    const [p, l] = await Promise.all([chezProprietaire(menu, t0), chezLecteur]);
    versProprietaire.push(p);
    versTelephone.push(l);
    console.log(`  enregistrement ${i + 1} : base du propriétaire ${p.toFixed(0)} ms, second téléphone ${l.toFixed(0)} ms`);
    await e.ligne(menu).first().waitFor();
  }
  return { versProprietaire, versTelephone };
}

/** Phones without `EventSource`: they learn of changes by their 4-second rounds only. */
export async function sansFluxEvenements(c: BrowserContext): Promise<void> {
  await c.addInitScript(() => {
    delete (window as { EventSource?: unknown }).EventSource;
  });
}

export async function mesurer(options: { enregistrements: number; port: number; lignes: number; sansEvenements?: boolean }): Promise<void> {
  if (!existsSync(BINAIRE)) throw new Error(`${BINAIRE} est introuvable : construisez l'application (cmake --build build).`);
  const dossier = await mkdtemp(join(tmpdir(), "kalixo-latence-"));
  // Without events: the owner's page and the phones only poll (every 2 s and 4 s), as before.
  const hote = HoteCommandes.lancer(BINAIRE, dossier, { evenements: !options.sansEvenements });
  const statique = await demarrerServeur();
  let navigateur: Browser | undefined;
  const contextes: BrowserContext[] = [];
  try {
    navigateur = await lancerNavigateur();
    const co = await navigateur.newContext({ viewport: FORMATS.bureau, locale: "fr-FR" });
    contextes.push(co);
    // Time each host command takes through the stand-in (pipe and host included).
    const parCommande = new Map<string, number[]>();
    await brancherPont(co, async (m) => {
      if (m.cmd === "demarrer_serveur_wifi" && m.args) m.args.port = options.port;
      const t = performance.now();
      const r = await hote.envoyer(JSON.stringify(m));
      parCommande.set(m.cmd, [...(parCommande.get(m.cmd) ?? []), performance.now() - t]);
      return r;
    });
    const proprietaire = await co.newPage();
    hote.relayerVers(proprietaire);
    await proprietaire.goto(statique.url);
    await creerProprietaire(proprietaire);
    if (options.lignes > 0) await remplir(proprietaire, options.lignes);
    await proprietaire.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Équipe" }).click();
    const premier = await creerCollaborateur(proprietaire, "Papa Mabiala", "papa");
    const codes = [premier, await creerCollaborateur(proprietaire, "Nounou Awa", "nounou", premier)];
    await proprietaire.getByRole("button", { name: "Activer le partage Wi-Fi local" }).click();
    await proprietaire.getByRole("status").filter({ hasText: /^Partage Wi-Fi local actif sur / }).waitFor();

    const telephones: Page[] = [];
    for (const code of codes) {
      const c = await navigateur.newContext({ viewport: FORMATS.telephone, locale: "fr-FR" });
      contextes.push(c);
      if (options.sansEvenements) await sansFluxEvenements(c);
      const t = await c.newPage();
      await rejoindre(t, `http://127.0.0.1:${options.port}/rejoindre-equipe?invite=${code}`);
      await ouvrirModule(t, "module3");
      telephones.push(t);
    }
    const [auteur, lecteur] = telephones;

    const { versProprietaire, versTelephone } = await chronometrer(auteur, lecteur, options.enregistrements, async (menu, t0) => {
      while ((await compterRepas(proprietaire, menu)) === 0) await new Promise((ok) => setTimeout(ok, 25));
      return Date.now() - t0;
    });
    console.log(`Enregistrement sur un téléphone → base du propriétaire : ${resume(versProprietaire)}`);
    console.log(`Enregistrement sur un téléphone → affiché sur le second téléphone : ${resume(versTelephone)}`);
    for (const [cmd, temps] of parCommande) console.log(`Commande ${cmd} (pont de test + hôte, ${temps.length} appels) : ${resume(temps)}`);
  } finally {
    for (const c of contextes) await c.close().catch(() => undefined);
    await navigateur?.close().catch(() => undefined);
    await statique.fermer();
    hote.arreter();
    await rm(dossier, { recursive: true, force: true });
  }
}
