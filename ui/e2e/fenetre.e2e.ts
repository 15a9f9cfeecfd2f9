// The whole day of a parent in the real desktop window (WebKitGTK, the kalixo: scheme, the host's
// command bridge), driven over WebDriver under a virtual display: first start, examples, a
// vaccination and its record sheet PDF saved by the host, a collaborator invited, the LAN server
// started, a phone (headless Chromium on loopback) joining and writing a growth record that the
// window shows at once (the host wakes the page) with its journal entry, an encrypted backup saved and restored, lock and unlock.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { ATTENTE_PIN, FORMATS, PROPRIETAIRE, capture, lancerNavigateur, rejoindreEquipe as rejoindre } from "./outils";
import { CATALOGUE } from "../socle/registres/catalogue";
import { PRODUIT } from "../socle/commun/produit";
import { espace, formulaire, ouvrirModule } from "./module-pages";
import { Fenetre, descendants, outilsManquants, portLibreParmi, remplir, terminer } from "./fenetre-pilote";

const BASE = "kalixo_com_kalixo_nidora";
const DOSSIER_APP = "KALIXO Nidora Pro";
const PHRASE = "fenetre-reelle-2026";
const CODE_SUIVI = "Tour de 9 mois (fenêtre)";

const manquants = outilsManquants();
const enCi = Boolean(process.env.CI);
if (manquants.length > 0) {
  console.warn(
    `Fenêtre réelle : scénario ${enCi ? "en échec (intégration continue)" : "ignoré"}, outil(s) absent(s) : ${manquants.join(", ")}.`,
  );
}

/** pdfinfo's answer on a file (throws when pdfinfo cannot read it). */
function pdfinfo(chemin: string): string {
  const r = spawnSync("pdfinfo", [chemin], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`pdfinfo : ${r.stderr}`);
  return r.stdout;
}

function pdftotext(chemin: string): string {
  const r = spawnSync("pdftotext", ["-layout", chemin, "-"], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`pdftotext : ${r.stderr}`);
  return r.stdout;
}

/** The files the host saved in Documents/<application folder> whose names match. */
function fichiersSauves(fenetre: Fenetre, motif: RegExp): string[] {
  const dossier = join(fenetre.profil, "Documents", DOSSIER_APP);
  if (!existsSync(dossier)) return [];
  return readdirSync(dossier)
    .filter((f) => motif.test(f))
    .map((f) => join(dossier, f));
}

const echapper = (t: string) => t.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** Opens a module from the window's side bar. */
async function ouvrirModuleFenetre(f: Fenetre, id: string): Promise<void> {
  const module = CATALOGUE.find((m) => m.id === id)!;
  await f.cliquer(module.nom, { dans: 'nav[aria-label="Navigation principale"]' });
  await f.titre(module.nom);
}

describe.skipIf(manquants.length > 0 && !enCi)("the real desktop window, driven over WebDriver", () => {
  let fenetre: Fenetre | null = null;
  let navigateur: Browser | null = null;
  const chromiums: { pid: number; nom: string }[] = [];

  afterAll(async () => {
    await navigateur?.close().catch(() => undefined);
    for (const p of chromiums) terminer(p);
    await fenetre?.fermer();
  });

  it("runs a parent's day from the first start to lock and unlock", async () => {
    expect(manquants, "outils de la fenêtre réelle").toEqual([]);
    let telephone: Page | null = null;
    let etapeEnCours = "";
    const durees: string[] = [];

    /** One named step; a failure leaves screenshots of the window (and the phone) in test-output/. */
    async function etape(nom: string, action: () => Promise<void>): Promise<void> {
      etapeEnCours = nom;
      const debut = Date.now();
      try {
        await action();
      } catch (e) {
        const fichier = nom.replace(/[^a-z0-9]+/gi, "-").toLowerCase();
        await fenetre?.capture(`fenetre-echec-${fichier}`);
        if (telephone) await capture(telephone, `fenetre-echec-${fichier}-telephone`).catch(() => undefined);
        throw new Error(`Étape « ${nom} » : ${e instanceof Error ? e.message : String(e)}`, { cause: e });
      }
      durees.push(`${nom} ${((Date.now() - debut) / 1000).toFixed(1)} s`);
    }

    await etape("ouverture de la fenêtre par le pilote", async () => {
      fenetre = await Fenetre.ouvrir();
      const f = fenetre;
      // The application answers the session under the product's name and version.
      const capacites = await f.pilote.getCapabilities();
      expect([capacites.get("browserName"), capacites.get("browserVersion")]).toEqual([PRODUIT.nom, PRODUIT.version]);
      // The window loads the application itself; the session finds it there.
      await f.attendre(async () => (await f.pilote.getCurrentUrl()) === "kalixo://app/index.html", "page de l'application");
      // Going to the application's own address through the driver keeps working.
      await f.pilote.get("kalixo://app/index.html");
      expect(await f.pilote.getTitle()).toMatch(/^KALIXO Nidora Pro/);
      expect(await f.dansPage<boolean>(`() => typeof window.webkit.messageHandlers.kalixo.postMessage === "function" && window.isSecureContext`)).toBe(true);
      // On this Linux desktop the text's stack starts at the system's interface font: no family of
      // another system is looked up first.
      expect(await f.dansPage<string>(`() => document.documentElement.dataset.polices + " | " + getComputedStyle(document.body).fontFamily`)).toMatch(
        /^linux \| system-ui,/,
      );
    });
    const f = fenetre!;

    await etape("assistant de premier démarrage", async () => {
      await f.premierDemarrage();
    });

    await etape("chargement des exemples", async () => {
      await f.cliquer("Charger des exemples (5 modules)");
      await f.attendre(async () => (await f.trouver("Charger des exemples (5 modules)")) === null, "fin du chargement des exemples");
      const vaccins = await f.lireStore(BASE, "vaccinations_bebe");
      expect(vaccins.some((v) => v.code_vaccin === "VAC-NDR-001")).toBe(true);
      // The web view keeps its database in the application's folder of LOCALAPPDATA.
      const bases = join(f.dossier, "local", "com.kalixo.nidora", "databases", "indexeddb");
      expect(existsSync(bases) && readdirSync(bases, { recursive: true }).length > 0, `${bases} rempli`).toBe(true);
    });

    let codeVaccin = "";
    await etape("création d'une vaccination", async () => {
      await ouvrirModuleFenetre(f, "module1");
      await f.cliquer("Ajouter Vaccination");
      const code = await f.pilote.findElement({ css: "#champ-code_vaccin" });
      codeVaccin = await f.attendre(async () => (await code.getAttribute("value")) || null, "code de la dose proposé");
      // The date goes through the typing mask with real key presses.
      await remplir(await f.pilote.findElement({ css: "#champ-date_rappel" }), "12052027");
      expect(await (await f.pilote.findElement({ css: "#champ-date_rappel" })).getAttribute("value")).toBe("12/05/2027");
      await remplir(await f.pilote.findElement({ css: "#champ-centre_sante" }), "PMI de la fenêtre réelle");
      await remplir(await f.pilote.findElement({ css: "#champ-numero_lot" }), "LOT-WK-1");
      await remplir(await f.pilote.findElement({ css: "#champ-quantite" }), "1");
      await remplir(await f.pilote.findElement({ css: "#champ-prix_unitaire" }), "2500");
      await remplir(await f.pilote.findElement({ css: "#champ-montant_verse" }), "2500");
      await f.cliquer("Enregistrer");
      await f.message(/^Enregistrement créé avec succès\./);
      const lignes = await f.lireStore(BASE, "vaccinations_bebe");
      expect(lignes.find((l) => l.code_vaccin === codeVaccin)).toMatchObject({ centre_sante: "PMI de la fenêtre réelle", date_rappel: "12/05/2027" });
    });

    await etape("fiche PDF enregistrée par l'hôte", async () => {
      const ligne = await f.element(new RegExp(codeVaccin), "ligne", { dans: "table.table-enregistrements" });
      await (await ligne.findElement({ xpath: ".//button[@aria-label='Ouvrir' or normalize-space(.)='Ouvrir']" })).click();
      await f.cliquer("Exporter PDF");
      const texte = await f.message(/^Fichier enregistré dans : /, 30_000);
      const [chemin] = fichiersSauves(f, /^module1-portrait-\d{13}\.pdf$/);
      expect(chemin, "PDF dans Documents").toBeDefined();
      expect(texte).toContain(chemin);
      const infos = pdfinfo(chemin);
      expect(infos).toMatch(/Page size:\s+595\.28 x 841\.89 pts/);
      expect(pdftotext(chemin)).toContain(codeVaccin);
    });

    let code = "";
    await etape("collaborateur et invitation", async () => {
      await f.cliquer("Équipe", { dans: 'nav[aria-label="Navigation principale"]' });
      await f.titre("Équipe & Wi-Fi local");
      await f.saisir("Nom complet *", "Papa Mabiala");
      await f.saisir("Identifiant *", "papa");
      await f.saisir("Mot de passe *", "depart1");
      await f.saisir("PIN (6 chiffres) *", "111111");
      await f.choisir("Rôle", "Opérateur (saisie, sans suppression)");
      await f.cliquer("Créer collaborateur & invitation 15 min");
      const texte = await f.message(/^Collaborateur créé/, ATTENTE_PIN);
      code = /Invitation (\d{6}) /.exec(texte)![1];
      // Made before the server runs: the window's own address, which no phone opens, is not handed out.
      expect(await f.dansPage<string>(`() => document.querySelector('[role="note"]')?.textContent ?? ""`)).toContain("Le lien fonctionnera dès que le partage Wi-Fi sera activé.");
      expect(await (await f.element("Copier le lien")).isEnabled()).toBe(false);
    });

    let port = 0;
    await etape("serveur Wi-Fi local démarré depuis l'écran Équipe", async () => {
      // As in the browser suites, the server takes a port of the test's own instead of the
      // application's usual one; the page's command to the host is otherwise unchanged.
      port = await portLibreParmi([18491, 18492, 18493, 18494, 18495, 18496, 18497, 18498]);
      await f.serveurSurPort(port);
      await f.cliquer("Activer le partage Wi-Fi local");
      const texte = await f.message(/^Partage Wi-Fi local actif sur /);
      expect(texte).toContain(`:${port}`);
      // The link on display is now the server's: it goes to the system clipboard of the window's display.
      await f.cliquer("Copier le lien");
      await f.message(/^Lien d'invitation exact copié dans le presse-papiers\.$/);
      const lien = await f.dansPage<string>(`() => [...document.querySelectorAll(".mono")].map((e) => e.textContent).find((t) => t.includes("?invite="))`);
      expect(lien).toMatch(new RegExp(`^http://[0-9.]+:${port}/rejoindre-equipe\\?invite=${code}$`));
      expect(await f.dansPage<string>(`() => navigator.clipboard.readText()`)).toBe(lien);
    });

    let envoiTelephone = 0;
    await etape("un téléphone rejoint l'équipe et remplit une mesure de croissance", async () => {
      navigateur = await lancerNavigateur();
      for (const p of descendants(process.pid)) if (/chrom/i.test(p.nom)) chromiums.push(p);
      const contexte = await navigateur.newContext({ viewport: FORMATS.telephone, locale: "fr-FR" });
      telephone = await contexte.newPage();
      await rejoindre(telephone, `http://127.0.0.1:${port}/rejoindre-equipe?invite=${code}`);
      await ouvrirModule(telephone, "module2");
      const formulaireTel = formulaire(telephone);
      await espace(telephone, "module2").ajouter.click();
      await formulaireTel.champ("age_bebe").fill(CODE_SUIVI);
      await formulaireTel.champ("poids_kg").fill("8,4");
      await formulaireTel.champ("taille_cm").fill("71");
      await formulaireTel.champ("perimetre_cranien_cm").fill("44,5");
      await formulaireTel.champ("quantite").fill("2");
      await formulaireTel.champ("prix_unitaire").fill("3000");
    });

    await etape("la fenêtre affiche la liste de croissance", async () => {
      await ouvrirModuleFenetre(f, "module2");
      await f.element(/CRO-NDR-001/, "ligne", { dans: "table.table-enregistrements" });
      expect(await f.trouver(new RegExp(echapper(CODE_SUIVI)), "ligne", "table.table-enregistrements")).toBeNull();
    });

    await etape("le téléphone enregistre ; l'hôte réveille la page, la liste ouverte la montre en 3 s", async () => {
      // The host's notice reaches the page as an event on its window.
      await f.dansPage(`() => { window.__reveils = 0; window.addEventListener("kalixo-changement-wifi", () => window.__reveils++); }`);
      envoiTelephone = Date.now();
      await formulaire(telephone!).enregistrer.click();
      await f.element(new RegExp(echapper(CODE_SUIVI)), "ligne", { dans: "table.table-enregistrements", ms: 3_000 });
      const delai = Date.now() - envoiTelephone;
      console.info(`Fenêtre réelle : mesure du téléphone affichée ${delai} ms après son enregistrement.`);
      expect(delai).toBeLessThanOrEqual(3_000);
      expect(await f.dansPage<number>(`() => window.__reveils`)).toBeGreaterThanOrEqual(1);
      await espace(telephone!, "module2").ligne(CODE_SUIVI).first().waitFor();
    });

    await etape("le journal montre l'entrée CREATION du collaborateur", async () => {
      const [mesure] = (await f.lireStore(BASE, "croissance_eveil_bebe")).filter((r) => r.age_bebe === CODE_SUIVI);
      expect(Number(String(mesure.poids_kg).replace(",", "."))).toBe(8.4);
      await f.cliquer("Audit", { dans: 'nav[aria-label="Navigation principale"]' });
      await f.titre("Journal d'audit chaîné (SHA-256)");
      const cellules = await f.attendre(async () => {
        const lignes = (await f.pilote.executeScript(
          `return [...document.querySelectorAll("table.tableau-journal tbody tr")].map((tr) => [...tr.cells].map((c) => c.textContent.trim()));`,
        )) as string[][];
        return lignes.find((l) => l[2] === "CREATION" && l[3].includes(String(mesure.id))) ?? null;
      }, "entrée CREATION de la mesure au journal");
      expect(cellules[1]).toBe("papa");
    });

    let sauvegarde = "";
    let fiches = 0;
    await etape("sauvegarde chiffrée enregistrée par l'hôte", async () => {
      await f.cliquer("Paramètres");
      await f.titre("Identité de votre entreprise et documents A4");
      await f.cliquer("Exporter sauvegarde AES-256-GCM");
      await f.saisir("Phrase secrète *", PHRASE);
      await f.saisir("Confirmer la phrase secrète *", PHRASE);
      await f.cliquer("Chiffrer et enregistrer");
      const texte = await f.message(/^Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans : /, 60_000);
      [sauvegarde] = fichiersSauves(f, /^ndr-sauvegarde-\d{13}\.kalixo\.json$/);
      expect(sauvegarde, "sauvegarde dans Documents").toBeDefined();
      expect(texte).toContain(sauvegarde);
      const contenu = readFileSync(sauvegarde, "utf8");
      expect(JSON.parse(contenu)).toMatchObject({ version: 1, algorithme: "AES-256-GCM", kdf: "PBKDF2-SHA-256" });
      expect(contenu).not.toContain(PROPRIETAIRE.nomOrganisme);
      expect(contenu).not.toContain(CODE_SUIVI);
      for (const m of CATALOGUE) fiches += (await f.lireStore(BASE, m.table)).filter((r) => r.est_formation !== true).length;
    });

    await etape("restauration de la sauvegarde", async () => {
      // The file chooser of the real window receives the file through the driver.
      const entree = await f.pilote.findElement({ css: 'input[type="file"].sauvegarde-fichier' });
      await entree.sendKeys(sauvegarde);
      await f.titre("Restaurer une sauvegarde chiffrée");
      await f.saisir("Phrase secrète *", PHRASE);
      await f.cliquer("Déchiffrer et restaurer");
      // Decrypted: the dialogue tells what the restore replaces, and waits for "Restaurer".
      await f.cliquer("Restaurer", { ms: 60_000 });
      await f.message(new RegExp(`^Sauvegarde restaurée : 5 module\\(s\\), ${fiches} fiche\\(s\\)\\.`), 60_000);
      const restaurations = (await f.lireStore(BASE, "journal")).filter((j) => j.action === "RESTAURATION_SAUVEGARDE");
      expect(restaurations).toEqual([expect.objectContaining({ cible: "base_locale", details: `tables=5;lignes=${fiches}`, utilisateur: PROPRIETAIRE.identifiant })]);
      const mesures = await f.lireStore(BASE, "croissance_eveil_bebe");
      expect(mesures.filter((r) => r.age_bebe === CODE_SUIVI)).toHaveLength(1);
      const vaccins = await f.lireStore(BASE, "vaccinations_bebe");
      expect(vaccins.filter((r) => r.code_vaccin === codeVaccin)).toHaveLength(1);
    });

    await etape("verrouillage et déverrouillage", async () => {
      await f.cliquer("Verrouiller la session");
      await f.titre("Déverrouillage de l'application");
      const compte = await f.element("Compte *", "champ");
      if ((await compte.getTagName()).toLowerCase() === "select") await f.choisir("Compte *", `${PROPRIETAIRE.signataireNom} (${PROPRIETAIRE.identifiant})`);
      else await remplir(compte, PROPRIETAIRE.identifiant);
      await f.saisir("Code PIN (6 chiffres) *", PROPRIETAIRE.pin);
      await f.cliquer("Déverrouiller l'application");
      await f.titre(`Tableau de bord — ${PROPRIETAIRE.nomOrganisme}`, ATTENTE_PIN);
    });

    console.info(`Fenêtre réelle, durée des étapes : ${durees.join(" · ")}`);
    expect(etapeEnCours).toBe("verrouillage et déverrouillage");
  }, 900_000);
});
