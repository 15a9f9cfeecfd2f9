// The real desktop window driven over WebDriver: a private virtual display (Xvfb), WebKit's own
// WebDriver (WebKitWebDriver, loopback only), a session that launches the host with --automation in
// temporary user folders, page helpers that find controls by their label or accessible name as a
// user reads them, and the end of every process started (display, driver, host, WebKit's
// processes) by its pid.
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder, Key, type WebDriver, type WebElement } from "selenium-webdriver";
import { ATTENTE_PIN, DOSSIER_CAPTURES, PROPRIETAIRE } from "./outils";
import { PRODUIT } from "../socle/commun/produit";

export const BINAIRE_HOTE = fileURLToPath(new URL("../../build/kalixo-nidora", import.meta.url));

/** The application's name as a WebDriver session reports it (its browserName capability). */
export const NOM_NAVIGATEUR = PRODUIT.nom;

/** A program on the PATH (or an absolute path that exists); null when absent. */
export function trouverProgramme(nom: string): string | null {
  if (nom.includes("/")) return existsSync(nom) ? nom : null;
  for (const dossier of (process.env.PATH ?? "/usr/bin:/bin").split(delimiter)) {
    const chemin = join(dossier, nom);
    if (dossier && existsSync(chemin)) return chemin;
  }
  return null;
}

/** What the real-window tests need and is missing, each with the way to get it. */
export function outilsManquants(): string[] {
  const manque: string[] = [];
  if (!trouverProgramme("Xvfb")) manque.push("Xvfb (paquet xvfb)");
  if (!trouverProgramme("WebKitWebDriver")) manque.push("WebKitWebDriver (paquet webkit2gtk-driver, scripts/setup.sh)");
  return manque;
}

// ---------------------------------------------------------------- processes

interface Processus {
  pid: number;
  nom: string;
}

/** Every process of the machine with its parent and short name, read from /proc. */
function tableProcessus(): Map<number, { parent: number; nom: string }> {
  const table = new Map<number, { parent: number; nom: string }>();
  for (const entree of readdirSync("/proc")) {
    if (!/^\d+$/.test(entree)) continue;
    try {
      const stat = readFileSync(`/proc/${entree}/stat`, "utf8");
      const ouvre = stat.indexOf("(");
      const ferme = stat.lastIndexOf(")");
      const champs = stat.slice(ferme + 2).split(" ");
      table.set(Number(entree), { parent: Number(champs[1]), nom: stat.slice(ouvre + 1, ferme) });
    } catch {
      // The process ended while the table was read.
    }
  }
  return table;
}

/** The processes below `racine` (children first, then theirs). */
export function descendants(racine: number): Processus[] {
  const table = tableProcessus();
  const trouves: Processus[] = [];
  const aVoir = [racine];
  while (aVoir.length > 0) {
    const parent = aVoir.shift()!;
    for (const [pid, p] of table) {
      if (p.parent === parent) {
        trouves.push({ pid, nom: p.nom });
        aVoir.push(pid);
      }
    }
  }
  return trouves;
}

function nomDuProcessus(pid: number): string | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
  } catch {
    return null;
  }
}

/** Ends one process by its pid, only while it is still the process that was recorded. */
export function terminer(p: Processus, signal: NodeJS.Signals = "SIGKILL"): void {
  if (nomDuProcessus(p.pid) !== p.nom) return;
  try {
    process.kill(p.pid, signal);
  } catch {
    // Already gone.
  }
}

/** Asks the process to end (it cleans up after itself), then kills it if it is still there. */
async function terminerProprement(p: Processus, ms = 5_000): Promise<void> {
  terminer(p, "SIGTERM");
  if (!(await attendreFin(p.pid, ms))) terminer(p);
}

/** True when the display is held by a running server (its lock file names a live process). */
function ecranOccupe(numero: number): boolean {
  try {
    const pid = Number(readFileSync(`/tmp/.X${numero}-lock`, "utf8").trim());
    return pid > 0 && nomDuProcessus(pid) !== null;
  } catch {
    return false;
  }
}

/** Waits until the process has left the table (a zombie counts as gone), at most `ms`. */
async function attendreFin(pid: number, ms: number): Promise<boolean> {
  const fin = Date.now() + ms;
  while (Date.now() < fin) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      if (stat.charAt(stat.lastIndexOf(")") + 2) === "Z") return true;
    } catch {
      return true;
    }
    await pause(100);
  }
  return false;
}

export const pause = (ms: number) => new Promise<void>((ok) => setTimeout(ok, ms));

/** A free loopback port among `ports` (the first that can be listened on). */
export async function portLibreParmi(ports: readonly number[]): Promise<number> {
  for (const port of ports) {
    const libre = await new Promise<boolean>((ok) => {
      const s = createServer();
      s.once("error", () => ok(false));
      s.listen(port, "127.0.0.1", () => s.close(() => ok(true)));
    });
    if (libre) return port;
  }
  throw new Error(`Aucun port libre parmi ${ports.join(", ")}.`);
}

function suivre(enfant: ChildProcess, nom: string): Processus {
  if (enfant.pid === undefined) throw new Error(`${nom} n'a pas pu démarrer.`);
  return { pid: enfant.pid, nom: nomDuProcessus(enfant.pid) ?? nom };
}

/** Starts Xvfb on the first free display among `ecrans`; answers its number once it accepts clients. */
async function demarrerEcran(ecrans: readonly number[], journal: string): Promise<{ numero: number; processus: Processus }> {
  for (const numero of ecrans) {
    // A lock left by a server that is gone does not hold the display: Xvfb takes it over.
    if (ecranOccupe(numero)) continue;
    const enfant = spawn("Xvfb", [`:${numero}`, "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "pipe"],
      detached: false,
    });
    const sortie: string[] = [];
    enfant.stderr?.on("data", (d: Buffer) => sortie.push(d.toString()));
    const processus = suivre(enfant, "Xvfb");
    for (let i = 0; i < 100 && enfant.exitCode === null; i += 1) {
      if (existsSync(`/tmp/.X11-unix/X${numero}`) && ecranOccupe(numero)) return { numero, processus };
      await pause(50);
    }
    await terminerProprement(processus);
    writeFileSync(journal, sortie.join(""));
  }
  throw new Error(`Aucun écran virtuel libre parmi :${ecrans.join(", :")}.`);
}

// ---------------------------------------------------------------- the window

export interface OptionsFenetre {
  /** Display numbers tried in order. */
  ecrans?: readonly number[];
  /** Loopback ports tried in order for the WebDriver service. */
  portsPilote?: readonly number[];
  /** Prefix of the temporary folder holding the user's folders. */
  prefixe?: string;
}

/** The host's window under a WebDriver session, with the user folders it was started in. */
export class Fenetre {
  private constructor(
    readonly pilote: WebDriver,
    /** HOME, USERPROFILE, LOCALAPPDATA, XDG_* folders live here. */
    readonly dossier: string,
    private readonly ecran: Processus,
    /** Number of the virtual display the window is drawn on. */
    readonly affichage: number,
    private readonly service: Processus,
    /** The host process (kalixo-nidora) the driver launched. */
    readonly hote: Processus,
    private connus: Processus[],
  ) {}

  /** USERPROFILE of the host: files it saves go to Documents/<application folder> below it. */
  get profil(): string {
    return join(this.dossier, "profil");
  }

  static async ouvrir(options: OptionsFenetre = {}): Promise<Fenetre> {
    if (!existsSync(BINAIRE_HOTE)) throw new Error(`${BINAIRE_HOTE} est introuvable : construisez l'application (cmake --build build).`);
    const dossier = mkdtempSync(join(tmpdir(), options.prefixe ?? "kalixo-fenetre-"));
    const dossiers = { home: "home", profil: "profil", local: "local", runtime: "xdg-runtime", config: "xdg-config", cache: "xdg-cache", data: "xdg-data" };
    for (const d of Object.values(dossiers)) mkdirSync(join(dossier, d), { recursive: true, mode: 0o700 });
    let ecran: Processus | null = null;
    let service: Processus | null = null;
    try {
      const affichage = await demarrerEcran(options.ecrans ?? [91, 92, 93], join(dossier, "xvfb.log"));
      ecran = affichage.processus;
      const port = await portLibreParmi(options.portsPilote ?? [4491, 4492, 4493, 4494, 4495]);
      const env: NodeJS.ProcessEnv = {
        PATH: process.env.PATH ?? "/usr/bin:/bin",
        LANG: "fr_FR.UTF-8",
        DISPLAY: `:${affichage.numero}`,
        HOME: join(dossier, dossiers.home),
        USERPROFILE: join(dossier, dossiers.profil),
        LOCALAPPDATA: join(dossier, dossiers.local),
        XDG_RUNTIME_DIR: join(dossier, dossiers.runtime),
        XDG_CONFIG_HOME: join(dossier, dossiers.config),
        XDG_CACHE_HOME: join(dossier, dossiers.cache),
        XDG_DATA_HOME: join(dossier, dossiers.data),
        // No accessibility bus on the virtual display.
        NO_AT_BRIDGE: "1",
      };
      const enfant = spawn("WebKitWebDriver", [`--port=${port}`, "--host=local"], { env, stdio: ["ignore", "pipe", "pipe"] });
      const sortie: string[] = [];
      enfant.stdout?.on("data", (d: Buffer) => sortie.push(d.toString()));
      enfant.stderr?.on("data", (d: Buffer) => sortie.push(d.toString()));
      service = suivre(enfant, "WebKitWebDriver");
      await attendrePort(port, 10_000);
      const capacites = {
        browserName: NOM_NAVIGATEUR,
        "webkitgtk:browserOptions": { binary: BINAIRE_HOTE, args: ["--automation"] },
      };
      const pilote = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capacites).build();
      const hote = descendants(service.pid).find((p) => p.nom === "kalixo-nidora");
      if (!hote) throw new Error(`Le pilote n'a pas lancé l'application.\n${sortie.join("")}`);
      const fenetre = new Fenetre(pilote, dossier, ecran, affichage.numero, service, hote, []);
      fenetre.noterProcessus();
      return fenetre;
    } catch (e) {
      if (service) for (const p of [...descendants(service.pid)].reverse()) terminer(p);
      if (service) await terminerProprement(service);
      if (ecran) await terminerProprement(ecran);
      rmSync(dossier, { recursive: true, force: true });
      throw e;
    }
  }

  /** Remembers the host's processes as they are now (WebKit starts its processes on demand). */
  noterProcessus(): Processus[] {
    const vus = descendants(this.hote.pid);
    for (const p of vus) if (!this.connus.some((c) => c.pid === p.pid)) this.connus.push(p);
    return vus;
  }

  /** The web process that draws the page (WebKitWebProcess below the host). */
  processusWeb(): Processus[] {
    return this.noterProcessus().filter((p) => p.nom.startsWith("WebKitWebProces"));
  }

  /** Ends the session, then every process it started, by pid; removes the user folders unless kept. */
  async fermer(options: { garderDossier?: boolean } = {}): Promise<void> {
    this.noterProcessus();
    // A normal end first: the session closes the window and the host exits.
    await Promise.race([this.pilote.quit().catch(() => undefined), pause(10_000)]);
    await attendreFin(this.hote.pid, 5_000);
    for (const p of [...this.connus].reverse()) terminer(p);
    terminer(this.hote);
    await terminerProprement(this.service);
    await terminerProprement(this.ecran);
    if (!options.garderDossier) rmSync(this.dossier, { recursive: true, force: true });
  }

  // ------------------------------------------------------------ page helpers

  /**
   * Saves a screenshot of the virtual display as test-output/{nom}.png (best effort). The display is
   * read from the X server rather than through the driver, whose screenshot command can wait for a
   * page snapshot that never comes and then holds every later command of the session.
   */
  async capture(nom: string): Promise<string | null> {
    try {
      mkdirSync(DOSSIER_CAPTURES, { recursive: true });
      const chemin = join(DOSSIER_CAPTURES, `${nom}.png`);
      await new Promise<void>((ok, echec) => {
        execFile("import", ["-display", `:${this.affichage}`, "-window", "root", chemin], { timeout: 20_000 }, (e) => (e ? echec(e) : ok()));
      });
      return chemin;
    } catch {
      return null;
    }
  }

  /** Waits until `condition` answers a value other than null/false/undefined; that value. */
  async attendre<T>(condition: () => Promise<T | null | undefined | false>, description: string, ms = 15_000): Promise<T> {
    const fin = Date.now() + ms;
    let derniere: unknown = null;
    for (;;) {
      try {
        const v = await condition();
        if (v !== null && v !== undefined && v !== false) return v;
      } catch (e) {
        derniere = e;
      }
      if (Date.now() > fin) {
        throw new Error(`Délai dépassé (${ms} ms) : ${description}${derniere ? ` — ${String(derniere)}` : ""}`);
      }
      await pause(100);
    }
  }

  /** The first visible control whose accessible name is `nom` (role: button-like, by default). */
  async trouver(nom: string | RegExp, role: Role = "bouton", dans?: string): Promise<WebElement | null> {
    const motif = typeof nom === "string" ? { texte: nom } : { source: nom.source, drapeaux: nom.flags };
    const el = (await this.pilote.executeScript(SCRIPT_TROUVER, motif, role, dans ?? null)) as WebElement | null;
    return el ?? null;
  }

  /** Waits for the control, then answers it. */
  async element(nom: string | RegExp, role: Role = "bouton", options: { dans?: string; ms?: number } = {}): Promise<WebElement> {
    return this.attendre(() => this.trouver(nom, role, options.dans), `${ROLES[role]} « ${String(nom)} »`, options.ms);
  }

  async cliquer(nom: string | RegExp, options: { dans?: string; ms?: number } = {}): Promise<void> {
    const bouton = await this.element(nom, "bouton", options);
    try {
      await bouton.click();
    } catch (e) {
      // The driver scrolls the control to the bottom edge; under the page's sticky header it may
      // still be covered. Bring it to the middle, as a user scrolling to it would, and click again.
      if (!(e instanceof Error) || e.name !== "ElementClickInterceptedError") throw e;
      await this.pilote.executeScript(`arguments[0].scrollIntoView({ block: "center" });`, bouton);
      await bouton.click();
    }
  }

  /** Types into the field labelled `libelle`, after emptying it with the keyboard. */
  async saisir(libelle: string | RegExp, texte: string, options: { dans?: string } = {}): Promise<void> {
    const champ = await this.element(libelle, "champ", options);
    await remplir(champ, texte);
  }

  /** Chooses the option shown as `option` in the list labelled `libelle`. */
  async choisir(libelle: string | RegExp, option: string): Promise<void> {
    const liste = await this.element(libelle, "champ");
    await liste.click();
    const choix = await liste.findElements({ xpath: `.//option[normalize-space(.)=${litteralXPath(option)}]` });
    if (choix.length === 0) throw new Error(`Option « ${option} » absente de « ${String(libelle)} ».`);
    await choix[0].click();
    // The list of options is a popup of its own on some toolkits: close it.
    await this.pilote.actions().sendKeys(Key.ESCAPE).perform().catch(() => undefined);
  }

  /** Waits for a heading whose text is `titre`. */
  async titre(titre: string | RegExp, ms?: number): Promise<void> {
    await this.element(titre, "titre", { ms });
  }

  /** Goes through the first-start wizard as the test owner, up to the home screen. */
  async premierDemarrage(): Promise<void> {
    await this.saisir("Identifiant du Propriétaire *", PROPRIETAIRE.identifiant);
    await this.saisir("Code PIN personnel (6 chiffres) *", PROPRIETAIRE.pin);
    await this.cliquer("Configurer ma structure");
    await this.saisir("Nom de votre structure", PROPRIETAIRE.nomOrganisme);
    await this.saisir("Nom complet du signataire", PROPRIETAIRE.signataireNom ?? "");
    await this.cliquer("Créer le compte et démarrer");
    await this.titre(`Tableau de bord — ${PROPRIETAIRE.nomOrganisme}`, ATTENTE_PIN);
  }

  /** Texts of the visible status and alert messages of the page. */
  async messages(): Promise<string[]> {
    return (await this.pilote.executeScript(
      `return [...document.querySelectorAll('[role="status"], [role="alert"]')]
         .filter((e) => e.getClientRects().length > 0)
         .map((e) => (e.textContent || "").replace(/\\s+/g, " ").trim());`,
    )) as string[];
  }

  /** Waits for a visible message matching `motif`; its text. */
  async message(motif: RegExp, ms?: number): Promise<string> {
    return this.attendre(async () => (await this.messages()).find((m) => motif.test(m)), `message ${String(motif)}`, ms);
  }

  /** Runs an asynchronous function in the page; its result (JSON-able). */
  async dansPage<T>(fonction: string, ...args: unknown[]): Promise<T> {
    return (await this.pilote.executeAsyncScript(
      `const fin = arguments[arguments.length - 1];
       Promise.resolve((${fonction})(...Array.prototype.slice.call(arguments, 0, -1)))
         .then((v) => fin({ ok: true, v }), (e) => fin({ ok: false, e: String(e && e.message || e) }));`,
      ...args,
    ).then((r) => {
      const res = r as { ok: boolean; v?: T; e?: string };
      if (!res.ok) throw new Error(res.e);
      return res.v as T;
    })) as T;
  }

  /**
   * Makes the page's command that starts the LAN server ask for `port` (a test's own instead of the
   * application's usual one); the command is otherwise unchanged. The override goes on the bridge
   * handler's prototype: the handler's script object may be collected and made afresh between two
   * reads of window.webkit.messageHandlers.kalixo, and a property set on it would go with it.
   */
  async serveurSurPort(port: number): Promise<void> {
    await this.dansPage(
      `(port) => {
         const proto = Object.getPrototypeOf(window.webkit.messageHandlers.kalixo);
         const envoyer = proto.postMessage;
         proto.postMessage = function (m) {
           return envoyer.call(this, m && m.cmd === "demarrer_serveur_wifi" ? { ...m, args: { ...m.args, port } } : m);
         };
       }`,
      port,
    );
  }

  /** Creates an operator with the team screen's form; the six-digit code of its invitation. */
  async inviterOperateur(nom: string, identifiant: string): Promise<string> {
    await this.saisir("Nom complet *", nom);
    await this.saisir("Identifiant *", identifiant);
    await this.saisir("Mot de passe *", "depart1");
    await this.saisir("PIN (6 chiffres) *", "111111");
    await this.choisir("Rôle", "Opérateur (saisie, sans suppression)");
    await this.cliquer("Créer collaborateur & invitation 15 min");
    const texte = await this.message(/^Collaborateur créé/, ATTENTE_PIN);
    // The next collaborator's message must be told apart from this one.
    await this.cliquer("Fermer le message").catch(() => undefined);
    return /Invitation (\d{6}) /.exec(texte)![1];
  }

  /** Every row of a store of the page's database. */
  lireStore(base: string, store: string): Promise<Record<string, unknown>[]> {
    return this.dansPage(
      `(base, store) => new Promise((ok, ko) => {
         const r = indexedDB.open(base);
         r.onerror = () => ko(r.error);
         r.onsuccess = () => {
           const db = r.result;
           const g = db.transaction(store, "readonly").objectStore(store).getAll();
           g.onsuccess = () => { db.close(); ok(g.result); };
           g.onerror = () => { db.close(); ko(g.error); };
         };
       })`,
      base,
      store,
    );
  }
}

/** Empties a field with the keyboard (as a user would) and types the text. */
export async function remplir(champ: WebElement, texte: string): Promise<void> {
  await champ.click();
  await champ.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  if (texte) await champ.sendKeys(texte);
}

function litteralXPath(texte: string): string {
  if (!texte.includes('"')) return `"${texte}"`;
  return `concat("${texte.split('"').join(`", '"', "`)}")`;
}

async function attendrePort(port: number, ms: number): Promise<void> {
  const fin = Date.now() + ms;
  while (Date.now() < fin) {
    const pret = await fetch(`http://127.0.0.1:${port}/status`).then(
      (r) => r.ok,
      () => false,
    );
    if (pret) return;
    await pause(100);
  }
  throw new Error(`Le pilote WebDriver ne répond pas sur le port ${port}.`);
}

export type Role = "bouton" | "champ" | "titre" | "ligne";
const ROLES: Record<Role, string> = { bouton: "bouton", champ: "champ", titre: "titre", ligne: "ligne" };

/**
 * Runs in the page: the first visible element of a role whose accessible name (aria-label, the
 * text of aria-labelledby, its label, else its own text; spaces collapsed) matches.
 */
const SCRIPT_TROUVER = `
const [motif, role, dans] = arguments;
const accepte = motif.texte !== undefined ? (t) => t === motif.texte : ((re) => (t) => re.test(t))(new RegExp(motif.source, motif.drapeaux));
const net = (t) => (t || "").replace(/\\s+/g, " ").trim();
const visible = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
const racine = dans ? document.querySelector(dans) : document;
if (!racine) return null;
function nom(e) {
  const a = e.getAttribute("aria-label");
  if (a) return net(a);
  const par = e.getAttribute("aria-labelledby");
  if (par) return net(par.split(/\\s+/).map((id) => document.getElementById(id)?.textContent || "").join(" "));
  if (e.labels && e.labels.length > 0) return net([...e.labels].map((l) => l.textContent).join(" "));
  return net(e.textContent);
}
const selecteurs = {
  bouton: 'button, [role="button"], [role="radio"], [role="tab"], a[href]',
  champ: 'input, select, textarea',
  titre: 'h1, h2, h3, [role="heading"]',
  ligne: 'tr',
};
for (const e of racine.querySelectorAll(selecteurs[role])) {
  if (!visible(e)) continue;
  if (accepte(nom(e))) return e;
}
return null;
`;
