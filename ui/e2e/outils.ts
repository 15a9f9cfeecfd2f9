// Shared end-to-end harness: a loopback static server for ui/dist, a headless Chromium, page
// helpers (viewports, first start through the wizard, sign-in, database seeding) and screenshots.
import { createServer, type Server } from "node:http";
import { readFile, stat, mkdir } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";

export const DOSSIER_DIST = fileURLToPath(new URL("../dist", import.meta.url));
export const DOSSIER_CAPTURES = fileURLToPath(new URL("../../test-output", import.meta.url));

/** PBKDF2 with 600 000 iterations runs in the page: allow for it in every wait after a PIN. */
export const ATTENTE_PIN = 30_000;

export const FORMATS = {
  telephone: { width: 360, height: 740 },
  tablette: { width: 800, height: 1000 },
  bureau: { width: 1280, height: 800 },
} as const;
export type Format = keyof typeof FORMATS;

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".jpg": "image/jpeg",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".ttf": "font/ttf",
  ".txt": "text/plain; charset=utf-8",
  ".map": "application/json; charset=utf-8",
};

export interface Serveur {
  url: string;
  fermer(): Promise<void>;
}

/** Serves `racine` on 127.0.0.1 at a free port; unknown paths get index.html (single-page app). */
export async function demarrerServeur(racine = DOSSIER_DIST): Promise<Serveur> {
  const base = resolve(racine);
  const index = join(base, "index.html");
  await stat(index).catch(() => {
    throw new Error(`${index} est introuvable : construisez l'interface (npm run build) avant les tests.`);
  });
  const serveur: Server = createServer(async (req, res) => {
    try {
      const chemin = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
      let fichier = normalize(join(base, chemin));
      if (fichier !== base && !fichier.startsWith(base + sep)) fichier = index;
      const infos = await stat(fichier).catch(() => null);
      if (!infos || !infos.isFile()) fichier = index;
      const corps = await readFile(fichier);
      res.writeHead(200, {
        "content-type": TYPES[extname(fichier).toLowerCase()] ?? "application/octet-stream",
        "cache-control": "no-store",
      });
      res.end(req.method === "HEAD" ? undefined : corps);
    } catch {
      res.writeHead(500, { "content-type": "text/plain; charset=utf-8" });
      res.end("erreur");
    }
  });
  await new Promise<void>((ok, ko) => {
    serveur.once("error", ko);
    serveur.listen(0, "127.0.0.1", () => ok());
  });
  const adresse = serveur.address();
  const port = typeof adresse === "object" && adresse ? adresse.port : 0;
  return {
    url: `http://127.0.0.1:${port}`,
    fermer: () => new Promise<void>((ok) => serveur.close(() => ok())),
  };
}

export function lancerNavigateur(): Promise<Browser> {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
}

/** Server + browser for one test file; call `fermer` in afterAll. */
export async function environnement(): Promise<{ serveur: Serveur; navigateur: Browser; fermer(): Promise<void> }> {
  const serveur = await demarrerServeur();
  const navigateur = await lancerNavigateur();
  return {
    serveur,
    navigateur,
    async fermer() {
      await navigateur.close().catch(() => undefined);
      await serveur.fermer();
    },
  };
}

/** A fresh context (own profile: empty storage and database) and one page at the application. */
export async function ouvrir(
  navigateur: Browser,
  url: string,
  format: Format | { width: number; height: number } = "bureau",
  options: { horloge?: boolean; tactile?: boolean } = {},
): Promise<{ contexte: BrowserContext; page: Page }> {
  const viewport = typeof format === "string" ? FORMATS[format] : format;
  const contexte = await navigateur.newContext({ viewport, locale: "fr-FR", hasTouch: options.tactile, isMobile: options.tactile });
  const page = await contexte.newPage();
  if (options.horloge) await page.clock.install();
  await page.goto(url);
  return { contexte, page };
}

/** Loads the five modules' examples from the home screen and waits until they are written. */
export async function chargerExemples(page: Page): Promise<void> {
  const bouton = page.getByRole("button", { name: "Charger des exemples (5 modules)" });
  await bouton.click();
  await bouton.waitFor({ state: "detached" });
}

export interface Proprietaire {
  identifiant: string;
  pin: string;
  nomOrganisme: string;
  signataireNom?: string;
}

export const PROPRIETAIRE: Proprietaire = {
  identifiant: "proprietaire",
  pin: "246810",
  nomOrganisme: "Famille Mabiala",
  signataireNom: "Awa Mabiala",
};

/** Page object of the first-start wizard. */
export function assistant(page: Page) {
  return {
    identifiant: page.getByLabel("Identifiant du Propriétaire *"),
    pin: page.getByLabel("Code PIN personnel (6 chiffres) *"),
    pays: page.getByLabel("Pays et devise (CFA / RDC hors ligne) *"),
    nomStructure: page.getByLabel("Nom de votre structure"),
    ville: page.getByLabel("Ville de signature"),
    signataire: page.getByLabel("Nom complet du signataire"),
    fonction: page.getByLabel("Fonction du signataire"),
    suivant: page.getByRole("button", { name: "Configurer ma structure" }),
    precedent: page.getByRole("button", { name: "Précédent" }),
    creer: page.getByRole("button", { name: "Créer le compte et démarrer" }),
    erreur: page.getByRole("alert"),
  };
}

/** Page object of the lock screen. */
export function verrou(page: Page) {
  return {
    compte: page.getByLabel("Compte *"),
    pin: page.getByLabel("Code PIN (6 chiffres) *"),
    deverrouiller: page.getByRole("button", { name: /Déverrouiller l'application|Vérification\.\.\./ }),
    erreur: page.getByRole("alert"),
  };
}

/** Goes through the wizard and waits for the home screen. */
export async function creerProprietaire(page: Page, p: Proprietaire = PROPRIETAIRE): Promise<void> {
  const a = assistant(page);
  await a.identifiant.fill(p.identifiant);
  await a.pin.fill(p.pin);
  await a.suivant.click();
  await a.nomStructure.fill(p.nomOrganisme);
  if (p.signataireNom) await a.signataire.fill(p.signataireNom);
  await a.creer.click();
  await page.getByRole("heading", { name: `Tableau de bord — ${p.nomOrganisme}` }).waitFor({ timeout: ATTENTE_PIN });
}

/** Types the identifier and PIN on the lock screen and submits. */
export async function deverrouiller(page: Page, identifiant: string, pin: string): Promise<void> {
  const v = verrou(page);
  if ((await v.compte.evaluate((e) => e.tagName)) === "SELECT") await v.compte.selectOption(identifiant);
  else await v.compte.fill(identifiant);
  await v.pin.fill(pin);
  await v.deverrouiller.click();
}

/**
 * Tells the application that `store` was written behind its back, as another page of the origin
 * does after a write (the application keeps whole stores in memory while nothing says otherwise).
 */
export async function annoncerEcriture(page: Page, store: string): Promise<void> {
  await page.evaluate((store) => {
    const canal = new BroadcastChannel("kalixo_com_kalixo_nidora-ecritures");
    canal.postMessage(store);
    canal.close();
  }, store);
}

/**
 * Adds rows to a store of the page's database (opened by the application beforehand), through
 * IndexedDB directly, as another device or an earlier version would have left them.
 */
export async function insererDansBase(page: Page, store: string, lignes: unknown[]): Promise<void> {
  await annoncerApres(page, store, page.evaluate(
    async ({ store, lignes }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open("kalixo_com_kalixo_nidora");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      await new Promise<void>((ok, ko) => {
        const t = db.transaction(store, "readwrite");
        for (const l of lignes) t.objectStore(store).put(l);
        t.oncomplete = () => ok();
        t.onerror = () => ko(t.error);
      });
      db.close();
    },
    { store, lignes },
  ));
}

async function annoncerApres(page: Page, store: string, ecriture: Promise<void>): Promise<void> {
  await ecriture;
  await annoncerEcriture(page, store);
}

/** Secret hash computed in the page exactly as the application does (for seeded accounts). */
export async function hacherDansPage(page: Page, secret: string, selHex: string): Promise<string> {
  return page.evaluate(
    async ({ secret, selHex }) => {
      const sel = new Uint8Array(selHex.match(/../g)!.map((h) => parseInt(h, 16)));
      const cle = await crypto.subtle.importKey("raw", new TextEncoder().encode(secret), "PBKDF2", false, ["deriveBits"]);
      const bits = await crypto.subtle.deriveBits({ name: "PBKDF2", hash: "SHA-256", salt: sel, iterations: 600_000 }, cle, 256);
      return [...new Uint8Array(bits)].map((b) => b.toString(16).padStart(2, "0")).join("");
    },
    { secret, selHex },
  );
}

/** Saves a full-page screenshot as test-output/{nom}.png. */
export async function capture(page: Page, nom: string): Promise<string> {
  await mkdir(DOSSIER_CAPTURES, { recursive: true });
  const chemin = join(DOSSIER_CAPTURES, `${nom}.png`);
  await page.screenshot({ path: chemin, fullPage: false });
  return chemin;
}

/** The personal PIN a joining collaborator sets (the tests sign in with it again). */
const PIN_PERSO = "482615";

/** A collaborator's page joins with the invitation's address and personalises its access. */
export async function rejoindreEquipe(page: Page, adresse: string, pin = PIN_PERSO): Promise<void> {
  await page.goto(adresse);
  await page.getByRole("heading", { name: "Rejoindre l'équipe" }).waitFor();
  await page.getByRole("button", { name: "Valider le code d'invitation" }).click();
  await page.getByRole("heading", { name: "Connexion collaborateur" }).waitFor();
  await page.getByLabel("Mot de passe initial (remis par le Propriétaire) *").fill("depart1");
  await page.getByLabel("Code PIN initial à 6 chiffres *").fill("111111");
  await page.getByLabel("Nouveau mot de passe personnel (6+ car.) *").fill("perso-123");
  await page.getByLabel("Confirmer le nouveau mot de passe *").fill("perso-123");
  await page.getByLabel("Nouveau PIN (6 chiffres) *").fill(pin);
  await page.getByLabel("Confirmer le nouveau PIN *").fill(pin);
  await page.getByRole("button", { name: "Enregistrer mes accès et ouvrir l'application" }).click();
  await page.getByRole("region", { name: "Session Wi-Fi équipe" }).waitFor({ timeout: ATTENTE_PIN * 2 });
}

/** A fresh desktop page at the application, claimed by the usual owner, with the examples loaded. */
export async function proprietaireAvecExemples(navigateur: Browser, url: string): Promise<{ contexte: BrowserContext; page: Page }> {
  const ouvert = await ouvrir(navigateur, url, "bureau");
  await creerProprietaire(ouvert.page);
  await chargerExemples(ouvert.page);
  return ouvert;
}
