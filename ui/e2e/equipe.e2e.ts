// The team on the home Wi-Fi, end to end with the real LAN server: the owner's page talks to the
// desktop host's commands (a real `kalixo-nidora --commands` process behind a page-side stand-in
// for the web view's bridge), collaborators' pages are served by that host's server on loopback.
// Then sync packages between two browser profiles on two origins.
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { ATTENTE_PIN, FORMATS, capture, creerProprietaire, demarrerServeur, lancerNavigateur, ouvrir, type Serveur, rejoindreEquipe as rejoindre } from "./outils";
import { espace, formulaire, modales, ouvrirModule } from "./module-pages";
import { brancherPont, HoteCommandes } from "./hote-commandes";

const BINAIRE = fileURLToPath(new URL("../../build/kalixo-nidora", import.meta.url));
const BASE = "kalixo_com_kalixo_nidora";

async function portLibre(): Promise<number> {
  return new Promise((ok, ko) => {
    const s = createServer();
    s.once("error", ko);
    s.listen(0, "127.0.0.1", () => {
      const a = s.address();
      const port = typeof a === "object" && a ? a.port : 0;
      s.close(() => ok(port));
    });
  });
}

/** The owner's page in a context whose web view bridge goes to the host process. */
async function ouvrirAvecHote(navigateur: Browser, url: string, hote: HoteCommandes, port: number): Promise<{ contexte: BrowserContext; page: Page }> {
  const contexte = await navigateur.newContext({ viewport: FORMATS.bureau, locale: "fr-FR" });
  await brancherPont(contexte, (m) => {
    // The application asks for its usual port; the test's server takes a free one.
    if (m.cmd === "demarrer_serveur_wifi" && m.args) m.args.port = port;
    return hote.envoyer(JSON.stringify(m));
  });
  const page = await contexte.newPage();
  await page.goto(url);
  return { contexte, page };
}

/** Every row of a store of the page's database. */
async function lireStore(page: Page, store: string): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    async ({ base, store }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(base);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      try {
        return await new Promise<Record<string, unknown>[]>((ok, ko) => {
          const r = db.transaction(store, "readonly").objectStore(store).getAll();
          r.onsuccess = () => ok(r.result as Record<string, unknown>[]);
          r.onerror = () => ko(r.error);
        });
      } finally {
        db.close();
      }
    },
    { base: BASE, store },
  );
}

async function ouvrirEquipe(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Équipe" }).click();
  await page.getByRole("heading", { name: "Équipe & Wi-Fi local" }).waitFor();
}

/** Creates a collaborator on the team screen; the six-digit invitation code. */
async function creerCollaborateur(page: Page, nom: string, identifiant: string, role: string): Promise<string> {
  await page.getByLabel("Nom complet *").fill(nom);
  await page.getByLabel("Identifiant *").fill(identifiant);
  await page.getByLabel("Mot de passe *").fill("depart1");
  await page.getByLabel("PIN (6 chiffres) *").fill("111111");
  await page.getByLabel("Rôle").selectOption(role);
  await page.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }).click();
  const message = page.getByRole("status").filter({ hasText: /^Collaborateur créé/ });
  await message.waitFor({ timeout: ATTENTE_PIN });
  return (await message.textContent())!.match(/\d{6}/)![0];
}


/** Adds a meal record in the "Alimentation" workspace with this menu text. */
async function ajouterRepas(page: Page, menu: string): Promise<void> {
  const e = espace(page, "module3");
  const f = formulaire(page);
  await e.ajouter.click();
  await f.champ("detail_menu").fill(menu);
  await f.champ("quantite").fill("3");
  await f.champ("prix_unitaire").fill("500");
  await f.enregistrer.click();
  await e.ligne(menu).first().waitFor();
}

async function repasDuProprietaire(page: Page, menu: string): Promise<Record<string, unknown>[]> {
  return (await lireStore(page, "alimentation_bebe")).filter((r) => r.detail_menu === menu);
}

describe("team on the home Wi-Fi, with the real LAN server", () => {
  let navigateur: Browser;
  let statique: Serveur;
  let hote: HoteCommandes;
  let dossier: string;
  let port: number;
  let proprietaire: Page;
  let telephone: Page;
  let contextes: BrowserContext[] = [];
  let adressePapa = "";

  beforeAll(async () => {
    if (!existsSync(BINAIRE)) throw new Error(`${BINAIRE} est introuvable : construisez l'application (cmake --build build).`);
    dossier = await mkdtemp(join(tmpdir(), "kalixo-equipe-"));
    hote = HoteCommandes.lancer(BINAIRE, dossier);
    port = await portLibre();
    statique = await demarrerServeur();
    navigateur = await lancerNavigateur();
    const o = await ouvrirAvecHote(navigateur, statique.url, hote, port);
    contextes.push(o.contexte);
    proprietaire = o.page;
    await creerProprietaire(proprietaire);
  });

  afterAll(async () => {
    for (const c of contextes) await c.close().catch(() => undefined);
    await navigateur?.close().catch(() => undefined);
    await statique?.fermer();
    hote?.arreter();
    if (dossier) await rm(dossier, { recursive: true, force: true });
  });

  it("a phone joins with its invitation, personalises, and its record reaches the owner's database as its own", async () => {
    await ouvrirEquipe(proprietaire);
    const code = await creerCollaborateur(proprietaire, "Papa Mabiala", "papa", "operateur");
    // Made before the server runs: the page says so, and hands nothing out.
    const avis = proprietaire.getByRole("note");
    expect(await avis.getByText("Le lien fonctionnera dès que le partage Wi-Fi sera activé.", { exact: true }).count()).toBe(1);
    const partage = ["Copier le lien", "Copier l'invitation", "Envoyer sur WhatsApp"].map((n) => proprietaire.getByRole("button", { name: n, exact: true }));
    for (const b of partage) expect(await b.isDisabled()).toBe(true);
    for (const [nom, taille] of [["360", FORMATS.telephone], ["800", { width: 800, height: 1000 }], ["1200", { width: 1200, height: 800 }]] as const) {
      await proprietaire.setViewportSize(taille);
      await avis.scrollIntoViewIfNeeded();
      await capture(proprietaire, `equipe-invitation-avant-serveur-${nom}`);
    }
    await proprietaire.setViewportSize(FORMATS.bureau);
    await avis.getByRole("button", { name: "Activer le partage Wi-Fi", exact: true }).click();
    await proprietaire.getByRole("status").filter({ hasText: /^Partage Wi-Fi local actif sur / }).waitFor();
    await avis.waitFor({ state: "detached" });
    // The server's address on the local network (its LAN address, or loopback without one).
    expect(await proprietaire.getByText(/^Lien exact :/).textContent()).toMatch(new RegExp(`^Lien exact : http://[0-9.]+:${port}/rejoindre-equipe\\?invite=${code}$`));
    for (const b of partage) expect(await b.isEnabled()).toBe(true);
    await capture(proprietaire, "equipe-ecran-1280");

    adressePapa = `http://127.0.0.1:${port}/rejoindre-equipe?invite=${code}`;
    const t = await navigateur.newContext({ viewport: FORMATS.telephone, locale: "fr-FR" });
    contextes.push(t);
    telephone = await t.newPage();
    await telephone.goto(adressePapa);
    await telephone.getByRole("heading", { name: "Rejoindre l'équipe" }).waitFor();
    // The code comes from the address; the page waits for the user to send it.
    expect(await telephone.getByLabel("Code d'invitation à 6 chiffres *").inputValue()).toBe(code);
    await capture(telephone, "equipe-rejoindre-360");
    await telephone.setViewportSize(FORMATS.bureau);
    await capture(telephone, "equipe-rejoindre-1280");
    await telephone.setViewportSize(FORMATS.telephone);
    await rejoindre(telephone, adressePapa);
    const bandeau = telephone.getByRole("region", { name: "Session Wi-Fi équipe" });
    expect(await bandeau.textContent()).toContain("Connecté au Wi-Fi équipe · Papa Mabiala (Opérateur)");
    expect(await telephone.getByRole("button", { name: "Déconnecter la session Wi-Fi" }).count()).toBe(1);
    await capture(telephone, "equipe-bandeau-en-ligne-360");

    await ouvrirModule(telephone, "module3");
    await ajouterRepas(telephone, "Purée carotte du téléphone");
    await expect.poll(() => repasDuProprietaire(proprietaire, "Purée carotte du téléphone"), { timeout: 20_000 }).toHaveLength(1);
    const [repas] = await repasDuProprietaire(proprietaire, "Purée carotte du téléphone");
    const journal = await lireStore(proprietaire, "journal");
    const creation = journal.filter((j) => j.action === "CREATION" && String(j.cible).includes(String(repas.id)));
    expect(creation.map((j) => j.utilisateur)).toEqual(["papa"]);
    // The owner's accounts now know the personalised collaborator.
    const comptes = await lireStore(proprietaire, "comptes");
    expect(comptes.find((c) => c.identifiant === "papa")?.premier_acces).not.toBe(true);
  });

  it("the phone's banner takes one line and its main menu opens fully in sight below banner and header", async () => {
    const bandeau = telephone.getByRole("region", { name: "Session Wi-Fi équipe" });
    for (const defilement of [0, 400]) {
      await telephone.evaluate((y) => window.scrollTo({ top: y, behavior: "instant" }), defilement);
      const boite = (await bandeau.boundingBox())!;
      expect(boite.height).toBeLessThanOrEqual(56);
      await telephone.getByRole("button", { name: "Menu principal" }).click();
      const menu = telephone.getByRole("navigation", { name: "Menu principal" });
      await menu.waitFor();
      // Each entry's middle is the entry itself: neither header nor banner lies over it.
      const couvertes = await menu.evaluate((nav) =>
        [...nav.querySelectorAll("button")].slice(0, 3).flatMap((b) => {
          const r = b.getBoundingClientRect();
          const dessus = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return b.contains(dessus) ? [] : [`${b.textContent} sous ${dessus?.className}`];
        }),
      );
      expect(couvertes).toEqual([]);
      const [entete, tiroir] = await Promise.all([telephone.locator("header.entete").boundingBox(), menu.boundingBox()]);
      expect(tiroir!.y).toBeGreaterThanOrEqual(entete!.y + entete!.height - 0.5);
      await capture(telephone, `equipe-menu-bandeau-360-${defilement}`);
      await telephone.mouse.click(350, 700);
      await menu.waitFor({ state: "detached" });
    }
    await telephone.evaluate(() => window.scrollTo({ top: 0, behavior: "instant" }));
  });

  it("a write made while the server cannot be reached waits, then is sent once by the 4 s replay; Synchroniser shows its states", async () => {
    // The server answers nothing for a while, then the connection fails.
    await telephone.route("**/api/wifi/mutate", async (r) => {
      await new Promise((ok) => setTimeout(ok, 1_500));
      await r.abort("connectionrefused").catch(() => undefined);
    });
    await ajouterRepas(telephone, "Bouillie hors ligne");
    const bandeau = telephone.getByRole("region", { name: "Session Wi-Fi équipe" });
    await expect.poll(() => bandeau.textContent()).toContain("Hors ligne (brouillons locaux actifs)");
    expect(await bandeau.textContent()).toContain("1 opération(s) en attente");
    const horsLigne = telephone.locator(".espace-module .bandeau-message").filter({ hasText: /^Hors ligne :/ });
    await horsLigne.waitFor();
    // "Fermer" stays inside its message box at 360 px.
    const [boite, fermer] = await Promise.all([horsLigne.boundingBox(), horsLigne.getByRole("button", { name: "Fermer le message" }).boundingBox()]);
    expect(fermer!.x + fermer!.width).toBeLessThanOrEqual(boite!.x + boite!.width);
    expect(fermer!.x).toBeGreaterThanOrEqual(boite!.x);

    const synchroniser = bandeau.getByRole("button", { name: "Synchroniser" });
    const issue = bandeau.getByRole("status");
    await synchroniser.click();
    await expect.poll(() => issue.textContent()).toBe("Synchronisation…");
    expect(await synchroniser.isDisabled()).toBe(true);
    await capture(telephone, "equipe-bandeau-synchronisation-360");
    await expect.poll(() => issue.textContent(), { timeout: 20_000 }).toBe("Échec de la synchronisation : Réseau Wi-Fi temporairement inaccessible.");
    for (const [nom, taille] of [["360", FORMATS.telephone], ["800", { width: 800, height: 1000 }], ["1200", { width: 1200, height: 800 }]] as const) {
      await telephone.setViewportSize(taille);
      await capture(telephone, `equipe-bandeau-hors-ligne-${nom}`);
    }
    await telephone.setViewportSize(FORMATS.telephone);

    // The network is back: the 4-second replay sends the change without a press.
    await telephone.unroute("**/api/wifi/mutate");
    await expect.poll(() => repasDuProprietaire(proprietaire, "Bouillie hors ligne"), { timeout: 20_000 }).toHaveLength(1);
    await expect.poll(() => bandeau.textContent(), { timeout: 20_000 }).toContain("Connecté au Wi-Fi équipe");
    await horsLigne.waitFor({ state: "detached", timeout: 10_000 });
    await expect.poll(() => issue.textContent(), { timeout: 10_000 }).toMatch(/^Synchronisé à \d{2}:\d{2}$/);
    await synchroniser.click();
    await expect.poll(() => issue.textContent(), { timeout: 20_000 }).toMatch(/^Synchronisé à \d{2}:\d{2}$/);
    for (const [nom, taille] of [["360", FORMATS.telephone], ["800", { width: 800, height: 1000 }], ["1200", { width: 1200, height: 800 }]] as const) {
      await telephone.setViewportSize(taille);
      await capture(telephone, `equipe-bandeau-synchronise-${nom}`);
    }
    await telephone.setViewportSize(FORMATS.telephone);
    // Further rounds send nothing again.
    await telephone.waitForTimeout(5_000);
    expect(await repasDuProprietaire(proprietaire, "Bouillie hors ligne")).toHaveLength(1);
    expect(await bandeau.textContent()).not.toContain("en attente");
    await telephone.setViewportSize(FORMATS.bureau);
    await capture(telephone, "equipe-bandeau-en-ligne-1280");
    await telephone.setViewportSize(FORMATS.telephone);
  });

  /** The phone opens the record for editing, the owner changes it meanwhile, the phone saves: 409. */
  async function provoquerConflit(actuel: string, surPc: string, surTelephone: string): Promise<Locator> {
    const e = espace(telephone, "module3");
    const f = formulaire(telephone);
    // The list draws the rows near the visible part of the page: bring it into view first.
    await telephone.locator("table.table-enregistrements").scrollIntoViewIfNeeded();
    await e.ligne(actuel).first().getByRole("button", { name: "Modifier" }).click();
    await f.champ("detail_menu").waitFor();

    await ouvrirModule(proprietaire, "module3");
    const ep = espace(proprietaire, "module3");
    const fp = formulaire(proprietaire);
    await ep.ligne(actuel).first().getByRole("button", { name: "Modifier" }).click();
    await fp.champ("detail_menu").fill(surPc);
    await fp.mettreAJour.click();
    await ep.ligne(surPc).first().waitFor();
    // The owner's next exchange round hands the new version to the server.
    await telephone.waitForTimeout(4_500);

    await f.champ("detail_menu").fill(surTelephone);
    await f.mettreAJour.click();
    const dialogue = telephone.getByRole("dialog", { name: "Résolution de conflit de synchronisation" });
    await dialogue.waitFor({ timeout: 20_000 });
    const tableau = dialogue.getByRole("table");
    expect(await tableau.locator("thead th").count()).toBeGreaterThan(1);
    const ligneDiff = tableau.locator("tbody tr").filter({ hasText: surPc });
    expect(await ligneDiff.textContent()).toContain(surTelephone);
    expect(await ligneDiff.evaluate((tr) => getComputedStyle(tr).backgroundColor)).not.toBe("rgba(0, 0, 0, 0)");
    return dialogue;
  }

  it("a version conflict opens the dialogue; keeping the local version writes it on the owner's PC", async () => {
    const dialogue = await provoquerConflit("Purée carotte du téléphone", "Purée carotte (PC)", "Purée carotte (téléphone)");
    await capture(telephone, "equipe-conflit-360");
    await telephone.setViewportSize(FORMATS.bureau);
    await capture(telephone, "equipe-conflit-1280");
    await telephone.setViewportSize(FORMATS.telephone);

    await dialogue.getByRole("button", { name: "Garder ma version locale" }).click();
    await dialogue.waitFor({ state: "detached" });
    await expect.poll(async () => (await repasDuProprietaire(proprietaire, "Purée carotte (téléphone)")).length, { timeout: 20_000 }).toBe(1);
    expect(await repasDuProprietaire(proprietaire, "Purée carotte (PC)")).toHaveLength(0);
  });

  it("taking the remote version keeps the owner's record and drops the phone's change", async () => {
    const dialogue = await provoquerConflit("Purée carotte (téléphone)", "Purée carotte (PC 2)", "Purée carotte (tél. 2)");
    await dialogue.getByRole("button", { name: "Prendre la version distante" }).click();
    await dialogue.waitFor({ state: "detached" });
    // The form the conflict came from may still be open: leave it.
    const f = formulaire(telephone);
    if (await f.mettreAJour.isVisible()) {
      await f.annuler.click();
      const abandon = telephone.getByRole("button", { name: "Abandonner" });
      if (await abandon.isVisible()) await abandon.click();
    }
    await telephone.locator("table.table-enregistrements").scrollIntoViewIfNeeded();
    await espace(telephone, "module3").ligne("Purée carotte (PC 2)").first().waitFor({ timeout: 20_000 });
    await telephone.waitForTimeout(4_500);
    expect(await repasDuProprietaire(proprietaire, "Purée carotte (PC 2)")).toHaveLength(1);
    expect(await repasDuProprietaire(proprietaire, "Purée carotte (tél. 2)")).toHaveLength(0);
    expect(await telephone.getByRole("region", { name: "Session Wi-Fi équipe" }).textContent()).not.toContain("en attente");
  });

  it("a reader sees no write control, and the server refuses a write it forces", async () => {
    await ouvrirEquipe(proprietaire);
    const code = await creerCollaborateur(proprietaire, "Tata Nsimba", "tata", "lecteur");
    const c = await navigateur.newContext({ viewport: FORMATS.bureau, locale: "fr-FR" });
    contextes.push(c);
    const lecteur = await c.newPage();
    await rejoindre(lecteur, `http://127.0.0.1:${port}/rejoindre-equipe?invite=${code}`);
    await ouvrirModule(lecteur, "module3");
    await espace(lecteur, "module3").ligne("Bouillie hors ligne").first().waitFor();
    expect(await espace(lecteur, "module3").ajouter.count()).toBe(0);
    expect(await espace(lecteur, "module3").importer.count()).toBe(0);
    const reponse = await lecteur.evaluate(async () => {
      const jeton = sessionStorage.getItem("kalixo-wifi-secondary-token");
      const r = await fetch("/api/wifi/mutate", {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${jeton}` },
        body: JSON.stringify({ op_uuid: "force-1", type: "upsert", table: "alimentation_bebe", record: { id: "force-1", detail_menu: "forcé" } }),
      });
      return { statut: r.status, corps: await r.json() };
    });
    expect(reponse).toEqual({ statut: 403, corps: { erreur: "Rôle Lecteur : accès strictement en lecture seule.", ok: false } });
    await proprietaire.waitForTimeout(2_500);
    expect(await repasDuProprietaire(proprietaire, "forcé")).toHaveLength(0);
  });

  it("revoking the device sends the phone back to the join page with the server's message", async () => {
    await ouvrirEquipe(proprietaire);
    const appareils = proprietaire.getByRole("table", { name: /appareils/i });
    const ligne = appareils.getByRole("row").filter({ hasText: "papa" });
    await ligne.getByRole("button", { name: "Révoquer cet appareil" }).click();
    await proprietaire.getByRole("status").filter({ hasText: /déconnecté et révoqué immédiatement/ }).waitFor();
    await telephone.getByRole("heading", { name: "Rejoindre l'équipe" }).waitFor({ timeout: 20_000 });
    expect(await telephone.getByRole("alert").textContent()).toBe("Session révoquée par le Propriétaire.");
    await capture(telephone, "equipe-revoque-360");
    await proprietaire.setViewportSize(FORMATS.telephone);
    await capture(proprietaire, "equipe-ecran-360");
    await proprietaire.setViewportSize(FORMATS.bureau);
  });
});

describe("sync packages between two browser profiles", () => {
  let navigateur: Browser;
  let serveurA: Serveur;
  let serveurB: Serveur;
  let a: Page;
  let b: Page;
  const contextes: BrowserContext[] = [];
  let dossier: string;

  beforeAll(async () => {
    dossier = await mkdtemp(join(tmpdir(), "kalixo-paquets-"));
    serveurA = await demarrerServeur();
    serveurB = await demarrerServeur();
    navigateur = await lancerNavigateur();
    const oa = await ouvrir(navigateur, serveurA.url, "bureau");
    const ob = await ouvrir(navigateur, serveurB.url, "bureau");
    contextes.push(oa.contexte, ob.contexte);
    a = oa.page;
    b = ob.page;
    await Promise.all([creerProprietaire(a), creerProprietaire(b)]);
  });

  afterAll(async () => {
    for (const c of contextes) await c.close().catch(() => undefined);
    await navigateur?.close().catch(() => undefined);
    await serveurA?.fermer();
    await serveurB?.fermer();
    if (dossier) await rm(dossier, { recursive: true, force: true });
  });

  async function exporter(page: Page): Promise<string> {
    await ouvrirEquipe(page);
    const [fichier] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: /Exporter paquet sync/ }).click()]);
    expect(fichier.suggestedFilename()).toMatch(/^sync-ndr-\d+\.json$/);
    return fichier.path();
  }

  async function importer(page: Page, chemin: string): Promise<void> {
    await ouvrirEquipe(page);
    const [choix] = await Promise.all([page.waitForEvent("filechooser"), page.getByRole("button", { name: "Importer paquet sync (.json)" }).click()]);
    expect(await choix.element().getAttribute("accept")).toBe("application/json");
    await choix.setFiles(chemin);
  }

  it("adds the other profile's records, then a differing version opens the dialogue", async () => {
    await ouvrirModule(a, "module3");
    await ajouterRepas(a, "Repas du profil A");
    const paquet = await exporter(a);
    const texte = JSON.parse(await readFile(paquet, "utf8")) as { tables: Record<string, unknown[]> };
    expect(texte.tables.alimentation_bebe).toHaveLength(1);

    await importer(b, paquet);
    await expect.poll(async () => (await lireStore(b, "alimentation_bebe")).map((r) => r.detail_menu)).toEqual(["Repas du profil A"]);

    // B changes the record, A changes it too: A's package now differs from B's copy.
    for (const [page, menu] of [[b, "Repas modifié en B"], [a, "Repas modifié en A"]] as const) {
      await ouvrirModule(page, "module3");
      await espace(page, "module3").ligne("Repas").first().getByRole("button", { name: "Modifier" }).click();
      await formulaire(page).champ("detail_menu").fill(menu);
      await formulaire(page).mettreAJour.click();
      await espace(page, "module3").ligne(menu).first().waitFor();
    }
    await importer(b, await exporter(a));
    const dialogue = b.getByRole("dialog", { name: "Résolution de conflit de synchronisation" });
    await dialogue.waitFor();
    expect(await dialogue.textContent()).toContain("Conflit paquet local (.json)");
    await dialogue.getByRole("button", { name: "Prendre la version distante" }).click();
    await dialogue.waitFor({ state: "detached" });
    await expect.poll(async () => (await lireStore(b, "alimentation_bebe")).map((r) => r.detail_menu)).toEqual(["Repas modifié en A"]);
  });

  it("a newer version replaces the other profile's copy as it stands; a deletion travels as a marker; keeping the local version keeps it", async () => {
    const message = (page: Page) => page.getByRole("status").filter({ hasText: /^Synchronisation :/ });
    const dialogue = b.getByRole("dialog", { name: "Résolution de conflit de synchronisation" });
    const repas = async (page: Page, menu: string) => (await lireStore(page, "alimentation_bebe")).filter((r) => r.detail_menu === menu);
    const modifier = async (page: Page, ancien: string, menu: string) => {
      await ouvrirModule(page, "module3");
      await espace(page, "module3").ligne(ancien).first().getByRole("button", { name: "Modifier" }).click();
      await formulaire(page).champ("detail_menu").fill(menu);
      await formulaire(page).mettreAJour.click();
      await espace(page, "module3").ligne(menu).first().waitFor();
    };

    await ouvrirModule(a, "module3");
    await ajouterRepas(a, "Repas à remplacer");
    await ajouterRepas(a, "Repas à supprimer");
    await importer(b, await exporter(a));
    await message(b).filter({ hasText: "2 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer." }).waitFor();

    // A's newer version replaces B's copy exactly as A stores it: same version, same operation.
    await modifier(a, "Repas à remplacer", "Repas remplacé depuis A");
    await importer(b, await exporter(a));
    await message(b).filter({ hasText: "0 ajouté(s), 1 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer." }).waitFor();
    expect(await dialogue.count()).toBe(0);
    const [chezA] = await repas(a, "Repas remplacé depuis A");
    expect(chezA.version_enregistrement).toBe(2);
    expect(await repas(b, "Repas remplacé depuis A")).toEqual([chezA]);

    // A deletes one record and changes the other; B changes that one too, at the same version.
    await ouvrirModule(a, "module3");
    await espace(a, "module3").ligne("Repas à supprimer").getByRole("checkbox").check();
    await espace(a, "module3").supprimerSelection.click();
    await modales(a).confirmer.click();
    await espace(a, "module3").ligne("Repas à supprimer").waitFor({ state: "detached" });
    await modifier(a, "Repas remplacé depuis A", "Repas de A, à écarter");
    await modifier(b, "Repas remplacé depuis A", "Repas gardé en B");
    const [supprime] = await repas(b, "Repas à supprimer");
    const paquet = await exporter(a);
    const marqueurs = (JSON.parse(await readFile(paquet, "utf8")) as { tombstones: Record<string, unknown>[] }).tombstones;
    expect(marqueurs).toContainEqual(expect.objectContaining({ table: "alimentation_bebe", id: supprime.id }));
    await importer(b, paquet);
    await message(b).filter({ hasText: "0 ajouté(s), 0 mis à jour, 1 supprimé(s), 1 conflit(s) à arbitrer." }).waitFor();
    await dialogue.waitFor();
    expect(await dialogue.textContent()).toContain(`Fiche ${String(chezA.id).slice(0, 12)} · Conflit paquet local (.json)`);
    for (const [nom, taille] of [["360", FORMATS.telephone], ["1280", FORMATS.bureau]] as const) {
      await b.setViewportSize(taille);
      await capture(b, `synchro-conflit-paquet-${nom}`);
    }
    // The marker deleted B's copy, joined B's marker list and was journaled once.
    expect(await repas(b, "Repas à supprimer")).toEqual([]);
    const liste = (await lireStore(b, "meta")).find((l) => l.cle === "tombstones_sync")?.valeur as Record<string, unknown>[];
    expect(liste).toContainEqual(expect.objectContaining({ table: "alimentation_bebe", id: supprime.id }));
    expect((await lireStore(b, "journal")).filter((e) => e.action === "SYNC_TOMBSTONES").map((e) => e.details)).toEqual(["nb=1"]);

    // Keeping the local version: B's text stays, under a version above both sides'.
    await dialogue.getByRole("button", { name: "Garder ma version locale" }).click();
    await dialogue.waitFor({ state: "detached" });
    const [garde] = await repas(b, "Repas gardé en B");
    expect([garde.id, garde.version_enregistrement]).toEqual([chezA.id, 4]);
    expect(await repas(b, "Repas de A, à écarter")).toEqual([]);
    expect((await lireStore(b, "journal")).filter((e) => e.action === "CONFLIT_RESOLU_LOCAL").map((e) => e.cible)).toEqual([`alimentation_bebe:${chezA.id}`]);
  });

  it("a damaged package writes nothing", async () => {
    const avant = await lireStore(b, "alimentation_bebe");
    const journalAvant = (await lireStore(b, "journal")).length;
    const paquet = JSON.parse(await readFile(await exporter(a), "utf8")) as { tables: Record<string, unknown> };
    paquet.tables.alimentation_bebe = [{ id: "nouveau-1", detail_menu: "Ne doit pas entrer" }];
    paquet.tables.croissance_eveil_bebe = "pas une liste";
    const abime = join(dossier, "abime.json");
    await writeFile(abime, JSON.stringify(paquet));
    await importer(b, abime);
    await b.getByRole("status").filter({ hasText: "Fichier de synchronisation invalide." }).waitFor();
    const tronque = join(dossier, "tronque.json");
    await writeFile(tronque, (await readFile(abime, "utf8")).slice(0, 40));
    await importer(b, tronque);
    await b.getByRole("status").filter({ hasText: "Fichier de synchronisation invalide." }).waitFor();
    expect(await lireStore(b, "alimentation_bebe")).toEqual(avant);
    expect((await lireStore(b, "journal")).length).toBe(journalAvant);
  });
});
