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
 * Runs in each phone before its scripts: notes (Date.now()) its requests (sent, answered, body
 * read), the event stream's revisions, the large JSON parses, and the moment the meal named by
 * `window.__bancTel.cible` enters the page's DOM (and the frame after it), so that the delay to the
 * second phone can be cut into its steps.
 */
export async function sonderTelephone(c: BrowserContext): Promise<void> {
  await c.addInitScript(() => {
    type Requete = { url: string; debut: number; reponse: number; corps: number; taille: number };
    const b = {
      requetes: [] as Requete[],
      revisions: [] as { t: number; data: string }[],
      analyses: [] as { debut: number; fin: number; taille: number }[],
      cible: null as string | null,
      dom: 0,
      image: 0,
      longues: [] as { debut: number; duree: number }[],
    };
    performance.setResourceTimingBufferSize(100_000);
    try {
      new PerformanceObserver((l) => {
        for (const x of l.getEntries()) b.longues.push({ debut: performance.timeOrigin + x.startTime, duree: x.duration });
      }).observe({ type: "longtask", buffered: true });
    } catch {
      // no long-task timing here
    }
    (window as unknown as { __bancTel: typeof b }).__bancTel = b;
    const chercher = window.fetch;
    window.fetch = function (this: unknown, entree: RequestInfo | URL, init?: RequestInit) {
      const url = typeof entree === "string" ? entree : entree instanceof URL ? entree.href : entree.url;
      const e: Requete = { url, debut: Date.now(), reponse: 0, corps: 0, taille: 0 };
      b.requetes.push(e);
      return chercher.call(this, entree, init).then((r) => {
        e.reponse = Date.now();
        const texte = r.text.bind(r);
        r.text = () =>
          texte().then((t) => {
            e.corps = Date.now();
            e.taille = t.length;
            const x = performance.getEntriesByName(new URL(url, location.href).href).at(-1) as PerformanceResourceTiming | undefined;
            if (x) Object.assign(e, { reseauDebut: performance.timeOrigin + x.responseStart, reseauFin: performance.timeOrigin + x.responseEnd });
            return t;
          });
        return r;
      });
    } as typeof fetch;
    const analyser = JSON.parse;
    JSON.parse = function (t: string, r?: (this: unknown, k: string, v: unknown) => unknown) {
      if (typeof t !== "string" || t.length < 100_000) return analyser(t, r);
      const debut = Date.now();
      const v = analyser(t, r);
      b.analyses.push({ debut, fin: Date.now(), taille: t.length });
      return v;
    };
    const Source = window.EventSource;
    if (Source) {
      window.EventSource = class extends Source {
        constructor(url: string | URL, o?: EventSourceInit) {
          super(url, o);
          this.addEventListener("revision", (e) => b.revisions.push({ t: Date.now(), data: String((e as MessageEvent).data) }));
        }
      };
    }
    const contient = (n: Node, cible: string) => (n.textContent ?? "").includes(cible);
    new MutationObserver((liste) => {
      const cible = b.cible;
      if (!cible || b.dom) return;
      for (const m of liste) {
        const trouve = m.type === "characterData" ? contient(m.target, cible) : [...m.addedNodes].some((n) => contient(n, cible));
        if (!trouve) continue;
        b.dom = Date.now();
        requestAnimationFrame(() => (b.image = Date.now()));
        return;
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
}

interface SondeTelephone {
  requetes: { url: string; debut: number; reponse: number; corps: number; taille: number; reseauDebut?: number; reseauFin?: number }[];
  longues: { debut: number; duree: number }[];
  revisions: { t: number; data: string }[];
  analyses: { debut: number; fin: number; taille: number }[];
  dom: number;
  image: number;
}

/** The steps of one save, in ms after the click on save (null: not seen). */
export interface Etapes {
  mutationRepondue: number | null;
  revisionRecue: number | null;
  lectureEnvoyee: number | null;
  lectureRepondue: number | null;
  reseauFin: number | null;
  corpsLu: number | null;
  analyseFinie: number | null;
  dom: number | null;
  image: number | null;
  vuParLeBanc: number;
  /** Not a step: the second phone's main thread in tasks over 50 ms until the meal showed. */
  tachesLongues: number;
}

async function sonde(page: Page): Promise<SondeTelephone> {
  return page.evaluate(() => {
    const b = (window as unknown as { __bancTel: SondeTelephone }).__bancTel;
    return { requetes: b.requetes, revisions: b.revisions, analyses: b.analyses, dom: b.dom, image: b.image, longues: b.longues };
  });
}

/** The steps of the save made at `t0`, read from both phones' probes. */
async function etapes(auteur: Page, lecteur: Page, t0: number, vu: number): Promise<Etapes> {
  const a = await sonde(auteur);
  const l = await sonde(lecteur);
  const apres = (t: number | undefined) => (t === undefined || t === 0 ? null : t - t0);
  const mutation = a.requetes.find((r) => r.url.includes("/api/wifi/mutate") && r.debut >= t0);
  const revision = l.revisions.find((r) => r.t >= t0);
  // The read that brought the meal: the last one whose body was read before the meal showed.
  const dom = l.dom || Infinity;
  const lectures = l.requetes.filter((r) => r.url.includes("/api/wifi/snapshot") && r.debut >= t0 && r.corps > 0 && r.corps <= dom);
  const lecture = lectures[lectures.length - 1];
  const analyse = lecture ? l.analyses.find((x) => x.debut >= lecture.corps && x.fin <= dom) : undefined;
  // The second phone's main thread busy (tasks over 50 ms) between the click and the meal shown.
  const jusque = l.dom ? l.dom : t0 + vu;
  const occupe = l.longues
    .filter((x) => x.debut + x.duree >= t0 && x.debut <= jusque)
    .reduce((n, x) => n + Math.min(x.debut + x.duree, jusque) - Math.max(x.debut, t0), 0);
  return {
    mutationRepondue: apres(mutation?.reponse),
    revisionRecue: apres(revision?.t),
    lectureEnvoyee: apres(lecture?.debut),
    lectureRepondue: apres(lecture?.reponse),
    reseauFin: apres(lecture?.reseauFin),
    corpsLu: apres(lecture?.corps),
    analyseFinie: apres(analyse?.fin),
    dom: apres(l.dom),
    image: apres(l.image),
    vuParLeBanc: vu,
    tachesLongues: Math.round(occupe),
  };
}

/** Median and worst of each step over the saves. */
export function resumeEtapes(liste: Etapes[]): void {
  if (liste.length === 0) return;
  const noms: Record<keyof Etapes, string> = {
    mutationRepondue: "mutation du premier téléphone répondue",
    revisionRecue: "événement « revision » reçu par le second",
    lectureEnvoyee: "lecture de l'instantané envoyée",
    lectureRepondue: "lecture répondue (en-têtes)",
    reseauFin: "dernier octet de la lecture (minutage des ressources)",
    corpsLu: "corps de la lecture reçu",
    analyseFinie: "JSON analysé",
    dom: "repas dans le DOM du second téléphone",
    image: "image suivante dessinée",
    vuParLeBanc: "vu par le banc (sondage de Playwright)",
    tachesLongues: "(fil principal du second téléphone dans des tâches longues jusque-là)",
  };
  console.log("Étapes vers le second téléphone (ms après le clic, médiane / pire) :");
  for (const [cle, nom] of Object.entries(noms) as [keyof Etapes, string][]) {
    const v = liste.map((e) => e[cle]).filter((x): x is number => x !== null);
    if (v.length === 0) {
      console.log(`  ${nom} : non vu`);
      continue;
    }
    const t = [...v].sort((x, y) => x - y);
    const m = t.length >> 1;
    const mediane = t.length % 2 ? t[m] : (t[m - 1] + t[m]) / 2;
    console.log(`  ${nom} : ${mediane.toFixed(0)} / ${t[t.length - 1].toFixed(0)} (${v.length} sur ${liste.length})`);
  }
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
  const detail: Etapes[] = [];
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
    await lecteur.evaluate((m) => {
      const b = (window as unknown as { __bancTel?: { cible: string | null; dom: number; image: number } }).__bancTel;
      if (b) Object.assign(b, { cible: m, dom: 0, image: 0 });
    }, menu);
    const t0 = Date.now();
    await f.enregistrer.click();
    const chezLecteur = espace(lecteur, "module3")
      .ligne(menu)
      .first()
      .waitFor({ timeout: 30_000 })
      .then(() => Date.now() - t0);
    const [p, l] = await Promise.all([chezProprietaire(menu, t0), chezLecteur]);
    versProprietaire.push(p);
    const pas0 = await etapes(auteur, lecteur, t0, l);
    detail.push(pas0);
    // Shown: the frame drawn after the meal entered the page, as the page itself saw it
    // (Playwright's wait polls every 500 ms after its first tries, which would add up to that).
    const affiche = pas0.image ?? pas0.dom ?? l;
    versTelephone.push(affiche);
    const { tachesLongues, ...suite } = pas0;
    const pas = Object.values(suite).map((x) => (x === null ? "-" : x.toFixed(0))).join(" → ");
    console.log(`  enregistrement ${i + 1} : base du propriétaire ${p.toFixed(0)} ms, second téléphone ${affiche.toFixed(0)} ms (${pas} ; tâches longues ${tachesLongues} ms)`);
    await e.ligne(menu).first().waitFor();
  }
  resumeEtapes(detail);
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
      await sonderTelephone(c);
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
