// The team latency measure with the owner in the real desktop window (loaded by
// bench/latence-equipe.mjs --fenetre): the host started with --automation under a private Xvfb
// display and driven by WebKitWebDriver, its database seeded with benchmark lines, the LAN server
// started from the team screen, two collaborators' phones in headless Chromium joined on loopback.
// Each save on the first phone is timed until the owner's page has written it (its journal entry)
// and until the second phone shows it. The page's calls to the host are timed in the page itself,
// around the script message handler, so that the exchange cycle's parts can be told apart.
import { spawn } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { ATTENTE_PIN, FORMATS, PROPRIETAIRE, lancerNavigateur, rejoindreEquipe as rejoindre } from "../ui/e2e/outils";
import { ouvrirModule } from "../ui/e2e/module-pages";
import { BINAIRE_HOTE, Fenetre, descendants, outilsManquants, pause, portLibreParmi, terminer } from "../ui/e2e/fenetre-pilote";
import { semer } from "./echelle-mesures.js";
import { tablesDeBanc } from "./lignes-page";
import { chronometrer, resume, sansFluxEvenements, sonderTelephone } from "./latence-equipe-scenario";

const BASE = "kalixo_com_kalixo_nidora";

/** One host call as the page saw it: its command, start and end (Date.now()), snapshot length. */
interface Appel {
  cmd: string;
  debut: number;
  fin: number;
  taille: number;
  /** A snapshot other than the one pushed before. */
  change: boolean;
}

/**
 * Runs in the window: the page's calls to the host go through a wrapper that sends the LAN server
 * to the bench's port, times every call, keeps the last snapshot text and notes, for each meal a
 * pull brought, its id and when the pull answered.
 */
const SONDE = `(port, sansEvenements) => {
  // Without events: the host's notice of a phone's change never reaches the page, which then only
  // runs its 2-second rounds, as before the notice existed.
  if (sansEvenements) {
    const envoyerEvenement = window.dispatchEvent;
    window.dispatchEvent = function (e) {
      return e && e.type === "kalixo-changement-wifi" ? true : envoyerEvenement.call(this, e);
    };
  }
  // On the handler's prototype: the page may get a new wrapper object for the handler after a
  // garbage collection, and a property set on the old one would be lost with it.
  const h = window.webkit.messageHandlers.kalixo;
  const proto = Object.getPrototypeOf(h);
  const envoyer = proto.postMessage;
  const banc = (window.__bancLatence = { appels: [], recus: {}, snapshot: "", battements: 0 });
  setInterval(() => banc.battements++, 500);
  proto.postMessage = function (m) {
    if (this !== window.webkit.messageHandlers.kalixo) return envoyer.call(this, m);
    const cmd = m && m.cmd;
    const message = cmd === "demarrer_serveur_wifi" ? { ...m, args: { ...m.args, port } } : m;
    const texte = m && m.args && typeof m.args.snapshotJson === "string" ? m.args.snapshotJson : "";
    const delta = m && m.args && typeof m.args.deltaJson === "string" ? m.args.deltaJson : "";
    const change = (texte !== "" && texte !== banc.snapshot) || delta !== "";
    if (texte) banc.snapshot = texte;
    const appel = { cmd, debut: Date.now(), fin: 0, taille: texte.length || delta.length, change };
    banc.appels.push(appel);
    return envoyer.call(this, message).then((r) => {
      const fin = (appel.fin = Date.now());
      if (cmd === "tirer_mutations_wifi") {
        try {
          let v = (typeof r === "string" ? JSON.parse(r) : r).valeur;
          if (typeof v === "string") v = JSON.parse(v);
          for (const x of v.mutations || []) {
            if (x && x.record && typeof x.record.detail_menu === "string") banc.recus[x.record.detail_menu] = { id: x.record.id, tire: fin };
          }
        } catch (e) {
          banc.erreur = String(e) + " " + String(r).slice(0, 300);
        }
      }
      return r;
    });
  };
}`;

/** Runs in the window: the time (ms since the epoch) of the owner's CREATION entry for `cible`, or null. */
const ECRITURE = `(base, cible) => new Promise((ok, ko) => {
  const r = indexedDB.open(base);
  r.onerror = () => ko(r.error);
  r.onsuccess = () => {
    const db = r.result;
    const c = db.transaction("journal").objectStore("journal").index("horodatage").openCursor(null, "prev");
    let vus = 0;
    c.onsuccess = () => {
      const k = c.result;
      if (!k || vus++ > 200) { db.close(); ok(null); return; }
      if (k.value.action === "CREATION" && k.value.cible === cible) { db.close(); ok(Date.parse(k.value.horodatage)); return; }
      k.continue();
    };
    c.onerror = () => { db.close(); ko(c.error); };
  };
})`;

/** The pulled meal's id from the page's probe, then the time of its CREATION entry. */
async function ecritChezProprietaire(f: Fenetre, menu: string, t0: number): Promise<number> {
  const fin = Date.now() + 30_000;
  while (Date.now() < fin) {
    const recu = await f.dansPage<{ id: string } | null>(`(menu) => window.__bancLatence.recus[menu] || null`, menu);
    if (recu) {
      const ecrit = await f.dansPage<number | null>(ECRITURE, BASE, `alimentation_bebe:${recu.id}`);
      if (ecrit !== null) return ecrit - t0;
    }
    // The journal entry gives the time; polling the page more often only loads the window.
    await pause(1000);
  }
  const recus = await f.dansPage<unknown>(`() => ({ recus: window.__bancLatence.recus, erreur: window.__bancLatence.erreur, horloge: Date.now(), battements: window.__bancLatence.battements, appels: window.__bancLatence.appels.slice(-12).map((a) => [a.cmd, a.debut % 1e6, a.fin % 1e6]), visible: document.visibilityState, focus: document.hasFocus() })`);
  // What the probe saw (its 500 ms heartbeat tells stopped timers from a round that never ended).
  throw new Error(`« ${menu} » n'est pas arrivé dans la base du propriétaire en 30 s : ${JSON.stringify(recus)}, horloge du banc ${Date.now()}`);
}

/** Milliseconds the host's command driver takes on the same command lines, outside the web view. */
async function dansLePilote(lignes: string[]): Promise<number[]> {
  const dossier = await mkdtemp(join(tmpdir(), "kalixo-latence-pilote-"));
  const env = { ...process.env, HOME: dossier, USERPROFILE: dossier, LOCALAPPDATA: join(dossier, "local"), XDG_DATA_HOME: join(dossier, "data"), XDG_CONFIG_HOME: join(dossier, "config") };
  const p = spawn(BINAIRE_HOTE, ["--commands"], { env, stdio: ["pipe", "pipe", "ignore"] });
  const attente: ((l: string) => void)[] = [];
  createInterface({ input: p.stdout }).on("line", (l) => attente.shift()?.(l));
  try {
    const temps: number[] = [];
    for (const ligne of lignes) {
      const t = performance.now();
      const reponse = await new Promise<string>((ok) => {
        attente.push(ok);
        p.stdin.write(`${ligne}\n`);
      });
      temps.push(performance.now() - t);
      if (!reponse.startsWith('{"ok":true')) throw new Error(`Réponse du pilote : ${reponse.slice(0, 200)}`);
    }
    return temps;
  } finally {
    if (p.pid !== undefined && p.exitCode === null) process.kill(p.pid, "SIGKILL");
    await rm(dossier, { recursive: true, force: true });
  }
}

export async function mesurerFenetre(options: { enregistrements: number; lignes: number; garderSnapshot?: string; sansEvenements?: boolean }): Promise<void> {
  const manque = outilsManquants();
  if (manque.length > 0) throw new Error(`Outil(s) absent(s) : ${manque.join(", ")}.`);
  let fenetre: Fenetre | null = null;
  let navigateur: Browser | undefined;
  const chromiums: { pid: number; nom: string }[] = [];
  const contextes: BrowserContext[] = [];
  try {
    fenetre = await Fenetre.ouvrir({ prefixe: "kalixo-latence-fenetre-" });
    const f = fenetre;
    const p = PROPRIETAIRE;
    await f.saisir("Identifiant du Propriétaire *", p.identifiant);
    await f.saisir("Code PIN personnel (6 chiffres) *", p.pin);
    await f.cliquer("Configurer ma structure");
    await f.saisir("Nom de votre structure", p.nomOrganisme);
    await f.cliquer("Créer le compte et démarrer");
    await f.titre(`Tableau de bord — ${p.nomOrganisme}`, ATTENTE_PIN);

    if (options.lignes > 0) {
      const t = performance.now();
      for (const [table, lignes] of Object.entries(tablesDeBanc(options.lignes) as Record<string, unknown[]>)) {
        await f.dansPage(semer.toString(), { base: BASE, tables: { [table]: lignes }, journal: [] });
      }
      console.log(`  ${options.lignes} lignes semées dans la base de la fenêtre (${Math.round(performance.now() - t)} ms)`);
    }

    await f.cliquer("Équipe", { dans: 'nav[aria-label="Navigation principale"]' });
    await f.titre("Équipe & Wi-Fi local");
    const codes = [await f.inviterOperateur("Papa Mabiala", "papa"), await f.inviterOperateur("Nounou Awa", "nounou")];
    const port = await portLibreParmi([18491, 18492, 18493, 18494, 18495, 18496, 18497, 18498]);
    await f.dansPage(SONDE, port, Boolean(options.sansEvenements));
    await f.cliquer("Activer le partage Wi-Fi local");
    await f.message(/^Partage Wi-Fi local actif sur /, 60_000);
    const taille = await f.dansPage<number>(`() => window.__bancLatence.snapshot.length`);
    console.log(`  serveur sur 127.0.0.1:${port}, instantané du propriétaire ${(taille / 1e6).toFixed(2)} millions de caractères`);

    navigateur = await lancerNavigateur();
    for (const pr of descendants(process.pid)) if (/chrom/i.test(pr.nom)) chromiums.push(pr);
    const telephones: Page[] = [];
    for (const code of codes) {
      const c = await navigateur.newContext({ viewport: FORMATS.telephone, locale: "fr-FR" });
      contextes.push(c);
      if (options.sansEvenements) await sansFluxEvenements(c);
      await sonderTelephone(c);
      const t = await c.newPage();
      await rejoindre(t, `http://127.0.0.1:${port}/rejoindre-equipe?invite=${code}`);
      await ouvrirModule(t, "module3");
      telephones.push(t);
    }
    const [auteur, lecteur] = telephones;
    // The second phone's reads of the snapshot: time to the last byte and size on the wire.
    const lectures: { ms: number; octets: number }[] = [];
    lecteur.on("requestfinished", (r) => {
      if (!r.url().includes("/api/wifi/snapshot")) return;
      const t = r.timing();
      void r.sizes().then((s) => lectures.push({ ms: t.responseEnd, octets: s.responseBodySize }));
    });
    const debutMesure = Date.now();

    const { versProprietaire, versTelephone } = await chronometrer(auteur, lecteur, options.enregistrements, (menu, t0) =>
      ecritChezProprietaire(f, menu, t0),
    );

    const banc = await f.dansPage<{ appels: Appel[] }>(`() => ({ appels: window.__bancLatence.appels })`);
    const appels = banc.appels.filter((a) => a.debut >= debutMesure && a.fin > 0);
    const tirages = appels.filter((a) => a.cmd === "tirer_mutations_wifi");
    const pousses = appels.filter((a) => a.cmd === "maj_snapshot_wifi" || a.cmd === "maj_snapshot_delta_wifi");
    // A round: a pull and the push after it (the last one before the next pull: a delta the host
    // refused is followed by the whole text). A round carries a change when one of its pushes does.
    const cycles: number[] = [];
    const avecChangement: number[] = [];
    const entre: number[] = [];
    // The parts of the rounds that carry a change: the pull, the writes (pull answered → the
    // acknowledgement sent), the acknowledgement, the snapshot text and its delta (→ the push
    // sent), the push(es).
    const parties = { tirage: [] as number[], ecritures: [] as number[], acquittement: [] as number[], texte: [] as number[], envoi: [] as number[] };
    tirages.forEach((t, k) => {
      const suivant = tirages[k + 1]?.debut ?? Infinity;
      const siens = pousses.filter((x) => x.debut >= t.fin && x.debut < suivant);
      if (siens.length === 0) return;
      const m = siens[siens.length - 1];
      cycles.push(m.fin - t.debut);
      entre.push(siens[0].debut - t.fin);
      if (!siens.some((x) => x.change)) return;
      avecChangement.push(m.fin - t.debut);
      const acquit = appels.find((x) => x.cmd === "acquitter_mutations_wifi" && x.debut >= t.fin && x.debut < siens[0].debut);
      parties.tirage.push(t.fin - t.debut);
      parties.ecritures.push((acquit?.debut ?? siens[0].debut) - t.fin);
      parties.acquittement.push(acquit ? acquit.fin - acquit.debut : 0);
      parties.texte.push(siens[0].debut - (acquit?.fin ?? t.fin));
      parties.envoi.push(m.fin - siens[0].debut);
    });
    console.log(`Enregistrement sur un téléphone → base du propriétaire (fenêtre réelle) : ${resume(versProprietaire)}`);
    console.log(`Enregistrement sur un téléphone → affiché sur le second téléphone : ${resume(versTelephone)}`);
    console.log(`Tour d'échange du propriétaire (tirage → fin de l'envoi de l'instantané, ${cycles.length} tours) : ${resume(cycles)}`);
    if (avecChangement.length > 0) {
      console.log(`  tours qui portent un changement (${avecChangement.length}) : ${resume(avecChangement)}`);
      console.log(`    tirage : ${resume(parties.tirage)}`);
      console.log(`    écritures dans la base (→ acquittement) : ${resume(parties.ecritures)}`);
      console.log(`    acquitter_mutations_wifi : ${resume(parties.acquittement)}`);
      console.log(`    texte de l'instantané et différences (→ envoi) : ${resume(parties.texte)}`);
      console.log(`    envoi(s) de l'instantané : ${resume(parties.envoi)}`);
    }
    console.log(`  tirer_mutations_wifi par le gestionnaire de messages (${tirages.length}) : ${resume(tirages.map((a) => a.fin - a.debut))}`);
    console.log(`  entre la réponse du tirage et l'envoi (écritures + texte de l'instantané) : ${resume(entre)}`);
    for (const cmd of ["maj_snapshot_wifi", "maj_snapshot_delta_wifi"]) {
      for (const change of [true, false]) {
        const d = pousses.filter((a) => a.cmd === cmd && a.change === change);
        if (d.length === 0) continue;
        const taille = Math.max(...d.map((a) => a.taille));
        console.log(
          `  ${cmd} par le gestionnaire de messages, instantané ${change ? "modifié" : "inchangé"} (${d.length}, au plus ${taille} caractères) : ${resume(d.map((a) => a.fin - a.debut))}`,
        );
      }
    }
    if (lectures.length > 0) {
      console.log(
        `Lectures de l'instantané par le second téléphone (${lectures.length}) : ${resume(lectures.map((l) => l.ms))}, ${(lectures[0].octets / 1e3).toFixed(0)} ko sur le réseau`,
      );
    }

    // The same push outside the web view: the host's command driver on the same snapshot text,
    // once changed (parse and apply) and once unchanged (the text compared with the last one).
    const texte = await f.dansPage<string>(`() => window.__bancLatence.snapshot`);
    if (options.garderSnapshot) await writeFile(options.garderSnapshot, texte);
    // (The server needs not listen for its copy to take a snapshot.)
    const maj = JSON.stringify({ cmd: "maj_snapshot_wifi", args: { snapshotJson: texte } });
    const temps = await dansLePilote([maj, maj, maj, maj]);
    console.log(
      `Même instantané dans le pilote de commandes (--commands, sans vue web) : premier envoi ${temps[0].toFixed(0)} ms, inchangé ${resume(temps.slice(1))}`,
    );
  } finally {
    for (const c of contextes) await c.close().catch(() => undefined);
    await navigateur?.close().catch(() => undefined);
    for (const pr of chromiums) terminer(pr);
    await fenetre?.fermer();
  }
}
