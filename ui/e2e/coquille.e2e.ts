// The application shell in a real browser: first start, home, locks, navigation, roles, themes
// and the frame at phone, tablet and desktop widths.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import {
  assistant,
  ATTENTE_PIN,
  capture,
  chargerExemples,
  creerProprietaire,
  deverrouiller,
  environnement,
  FORMATS,
  hacherDansPage,
  insererDansBase,
  ouvrir,
  PROPRIETAIRE,
  verrou,
} from "./outils";

let env: Awaited<ReturnType<typeof environnement>>;
beforeAll(async () => {
  env = await environnement();
});
afterAll(async () => {
  await env?.fermer();
});

const accueil = (page: Page, organisme = PROPRIETAIRE.nomOrganisme) =>
  page.getByRole("heading", { name: `Tableau de bord — ${organisme}` });
const barreLaterale = (page: Page) => page.getByRole("navigation", { name: "Navigation principale" });
const barreMobile = (page: Page) => page.getByRole("navigation", { name: "Navigation mobile" });
const raison = (page: Page, texte: string) => page.getByText(texte, { exact: true });

async function theme(page: Page): Promise<string | null> {
  return page.evaluate(() => document.documentElement.getAttribute("data-theme"));
}

/**
 * Adds an active collaborator account with a real salted PIN hash, then reloads the page. The
 * store lists accounts by `id`: "id-…" comes after every random UUID, "0-…" before all of them.
 */
async function ajouterCompte(page: Page, identifiant: string, role: string, pin: string, id = `id-${identifiant}`): Promise<void> {
  const sel = "0123456789abcdef0123456789abcdef";
  const pin_hash_hex = await hacherDansPage(page, pin, sel);
  await insererDansBase(page, "comptes", [
    {
      id,
      identifiant,
      nom_affiche: identifiant,
      nom_complet: `Compte ${identifiant}`,
      role,
      sel_hex: sel,
      pin_hash_hex,
      actif: true,
      premier_acces: false,
      cree_le: "2026-11-18T09:30:00.000Z",
    },
  ]);
  await page.reload();
}

describe("owner account and session", () => {
  it("first start, home, manual lock, wrong PIN, unlock, reload and restart", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, "bureau");
    const a = assistant(page);

    // Wizard errors, in their order.
    await a.identifiant.fill("   ");
    await a.creer.click();
    await expect.poll(() => a.erreur.textContent()).toBe("L'identifiant Propriétaire est obligatoire.");
    await a.identifiant.fill(PROPRIETAIRE.identifiant);
    await a.pin.fill("12a45");
    expect(await a.pin.inputValue()).toBe("1245");
    // A PIN pasted with separators keeps its six digits.
    await a.pin.fill("12 34 56 7");
    expect(await a.pin.inputValue()).toBe("123456");
    await a.pin.fill("12a45");
    await a.creer.click();
    await expect.poll(() => a.erreur.textContent()).toBe("Le code PIN doit comporter exactement 6 chiffres.");
    await capture(page, "assistant-1280");

    // Step 2, then an interrupted attempt: the draft brings back step 2, never the PIN.
    await a.pin.fill(PROPRIETAIRE.pin);
    await a.pays.selectOption("SN");
    await a.suivant.click();
    await a.nomStructure.fill(PROPRIETAIRE.nomOrganisme);
    const brouillon = await page.evaluate(() => localStorage.getItem("kalixo-assistant-draft-v1"));
    expect(brouillon).not.toContain(PROPRIETAIRE.pin);
    await page.reload();
    await a.nomStructure.waitFor();
    expect(await a.nomStructure.inputValue()).toBe(PROPRIETAIRE.nomOrganisme);
    await a.precedent.click();
    expect(await a.pin.inputValue()).toBe("");
    expect(await a.pays.inputValue()).toBe("SN");
    await a.pin.fill(PROPRIETAIRE.pin);
    await a.suivant.click();
    await a.signataire.fill(PROPRIETAIRE.signataireNom ?? "");
    await a.creer.click();

    // Home.
    await accueil(page).waitFor({ timeout: ATTENTE_PIN });
    expect(await page.evaluate(() => localStorage.getItem("kalixo-assistant-draft-v1"))).toBeNull();
    await expect.poll(() => page.getByText(/Sénégal · FCFA · Session :/).textContent()).toContain("Awa Mabiala (Propriétaire)");
    const idAppareil = page.locator(".indicateur", { hasText: "ID court appareil" }).locator(".indicateur-valeur");
    expect(await idAppareil.textContent()).toMatch(/^NDR-[0-9A-F]{8}$/);
    const exemples = page.getByRole("button", { name: "Charger des exemples (5 modules)" });
    await exemples.click();
    await exemples.waitFor({ state: "detached" });
    const badges = page.locator(".acces-module .badge-compte");
    await expect.poll(() => badges.allTextContents()).toEqual(["3", "3", "3", "3", "3"]);
    expect(await page.locator(".indicateur", { hasText: "Total enregistrements" }).locator(".indicateur-valeur").textContent()).toBe("15");

    // Manual lock, wrong PIN, unlock with the identifier in capitals.
    await page.getByRole("button", { name: "Verrouiller la session" }).click();
    const v = verrou(page);
    await raison(page, "Session verrouillée manuellement.").waitFor();
    expect(await v.compte.inputValue()).toBe(PROPRIETAIRE.identifiant);
    expect(await page.evaluate(() => sessionStorage.getItem("kalixo-session-uid"))).toBeNull();
    await v.pin.fill("00 00 00");
    expect(await v.pin.inputValue()).toBe("000000");
    await v.deverrouiller.click();
    await expect.poll(() => v.erreur.textContent(), { timeout: ATTENTE_PIN }).toBe("Code PIN incorrect. Veuillez réessayer.");
    expect(await v.pin.inputValue()).toBe("");
    expect(await v.compte.inputValue()).toBe(PROPRIETAIRE.identifiant);
    await deverrouiller(page, "  PROPRIETAIRE ", PROPRIETAIRE.pin);
    await accueil(page).waitFor({ timeout: ATTENTE_PIN });

    // A reload keeps the session.
    await page.reload();
    await accueil(page).waitFor();

    // The journal screen holds the first-run entry, under the identifier typed in the wizard.
    await barreLaterale(page).getByRole("button", { name: "Audit" }).click();
    await page.getByRole("heading", { name: "Journal d'audit chaîné (SHA-256)" }).waitFor();
    const ligne = page.getByRole("row").filter({ hasText: "INITIALISATION" });
    await expect.poll(() => ligne.getByRole("cell").allTextContents()).toEqual([
      expect.stringMatching(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/),
      PROPRIETAIRE.identifiant,
      "INITIALISATION",
      "appareil_maitre",
      expect.stringMatching(/^[0-9a-f]{12}$/),
    ]);
    await capture(page, "journal-1280");
    // The chain check in the browser's own database: every entry listed is counted, the chain holds.
    const lignesJournal = (await page.locator("table.tableau-journal tbody tr").count()).toString();
    await page.getByRole("button", { name: "Vérifier l'intégrité SHA-256" }).click();
    await expect.poll(() => page.getByRole("status").textContent()).toBe(`Chaîne SHA-256 intacte (${lignesJournal} entrées).`);

    // A new start of the application (same storage, new session) asks for the PIN.
    const etat = await contexte.storageState({ indexedDB: true });
    const autre = await env.navigateur.newContext({ viewport: FORMATS.bureau, storageState: etat });
    const page2 = await autre.newPage();
    await page2.goto(env.serveur.url);
    await raison(page2, "Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.").waitFor();
    expect(await accueil(page2).count()).toBe(0);
    await deverrouiller(page2, PROPRIETAIRE.identifiant, PROPRIETAIRE.pin);
    await accueil(page2).waitFor({ timeout: ATTENTE_PIN });
    await autre.close();
    await contexte.close();
  });

  it("lock after sign-in by the owner preselects the owner, on every lock; a cold start offers the account that last unlocked this PC", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, "bureau", { horloge: true });
    await creerProprietaire(page);
    // Listed before the owner in the account store.
    await ajouterCompte(page, "mamie", "operateur", "975310", "0-mamie");
    await accueil(page).waitFor();
    const v = verrou(page);
    const choisi = () => v.compte.inputValue();

    await page.getByRole("button", { name: "Verrouiller la session" }).click();
    await raison(page, "Session verrouillée manuellement.").waitFor();
    expect(await v.compte.evaluate((e) => e.tagName)).toBe("SELECT");
    expect(await choisi()).toBe(PROPRIETAIRE.identifiant);
    await deverrouiller(page, PROPRIETAIRE.identifiant, PROPRIETAIRE.pin);
    await accueil(page).waitFor({ timeout: ATTENTE_PIN });

    await page.clock.runFor(15 * 60_000 + 20_000);
    await raison(page, "Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
    expect(await choisi()).toBe(PROPRIETAIRE.identifiant);

    // Another account unlocks: its own locks offer it, and so does the next start of the application.
    await deverrouiller(page, "mamie", "975310");
    await accueil(page).waitFor({ timeout: ATTENTE_PIN });
    await page.getByRole("button", { name: "Verrouiller la session" }).click();
    await raison(page, "Session verrouillée manuellement.").waitFor();
    expect(await choisi()).toBe("mamie");
    const demarrerAFroid = async () => {
      const autre = await env.navigateur.newContext({ viewport: FORMATS.bureau, storageState: await contexte.storageState({ indexedDB: true }) });
      const p = await autre.newPage();
      await p.goto(env.serveur.url);
      await raison(p, "Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.").waitFor();
      const valeur = await verrou(p).compte.inputValue();
      await autre.close();
      return valeur;
    };
    expect(await demarrerAFroid()).toBe("mamie");
    await deverrouiller(page, PROPRIETAIRE.identifiant, PROPRIETAIRE.pin);
    await accueil(page).waitFor({ timeout: ATTENTE_PIN });
    expect(await demarrerAFroid()).toBe(PROPRIETAIRE.identifiant);
    await contexte.close();
  });

  it("locks after 15 minutes without input, and after 15 minutes in the background", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, "bureau", { horloge: true });
    await creerProprietaire(page);
    const verrouille = (texte: string) => raison(page, texte).count();

    // A press resets the watch; nothing locks before 15 minutes without input.
    await page.clock.runFor(10 * 60_000);
    await page.getByRole("heading", { name: /Tableau de bord/ }).click();
    await page.clock.runFor(14 * 60_000 + 30_000);
    expect(await accueil(page).count()).toBe(1);
    await page.clock.runFor(45_000);
    await raison(page, "Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
    expect(await page.evaluate(() => sessionStorage.getItem("kalixo-session-uid"))).toBeNull();

    // Hidden for 14 minutes: nothing; hidden for 15 minutes: locked on return.
    await deverrouiller(page, PROPRIETAIRE.identifiant, PROPRIETAIRE.pin);
    await accueil(page).waitFor({ timeout: ATTENTE_PIN });
    const visibilite = (etat: "hidden" | "visible") =>
      page.evaluate((e) => {
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => e });
        document.dispatchEvent(new Event("visibilitychange"));
      }, etat);
    const avancer = async (ms: number) => {
      const maintenant = await page.evaluate(() => Date.now());
      await page.clock.setSystemTime(maintenant + ms);
    };
    await visibilite("hidden");
    await avancer(14 * 60_000);
    await visibilite("visible");
    expect(await accueil(page).count()).toBe(1);
    await page.getByRole("heading", { name: /Tableau de bord/ }).click();
    await visibilite("hidden");
    await avancer(15 * 60_000);
    await visibilite("visible");
    await raison(page, "Verrouillage automatique après 15 minutes en arrière-plan.").waitFor();
    expect(await verrouille("Verrouillage automatique après 15 minutes d'inactivité.")).toBe(0);
    await contexte.close();
  });
});

describe("navigation, roles and themes", () => {
  it("back request: menu first, then the stack, then home", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, "tablette");
    await creerProprietaire(page);
    const retour = () => page.getByRole("button", { name: "Retour", exact: true }).click();
    const titre = (t: string) => page.getByRole("heading", { name: t, level: 1 });

    await barreLaterale(page).getByRole("button", { name: "Croissance & Éveil" }).click();
    await titre("Courbe de croissance (poids, taille, périmètre crânien) et étapes d'éveil").waitFor();
    await barreLaterale(page).getByRole("button", { name: "Aide" }).click();
    await titre("Aide interactive").waitFor();
    await barreLaterale(page).getByRole("button", { name: "Aide" }).click();

    // An open menu takes the first back step and nothing else.
    await page.getByRole("button", { name: "Menu principal" }).click();
    const menu = page.getByRole("navigation", { name: "Menu principal" });
    await menu.waitFor();
    await retour();
    await menu.waitFor({ state: "detached" });
    expect(await titre("Aide interactive").count()).toBe(1);

    // Then the stack: Aide (twice, kept once) -> module 2 -> home; home with an empty stack stays.
    await retour();
    await titre("Courbe de croissance (poids, taille, périmètre crânien) et étapes d'éveil").waitFor();
    await retour();
    await accueil(page).waitFor();
    expect(await page.getByRole("button", { name: "Retour", exact: true }).count()).toBe(0);
    await page.evaluate(() => window.dispatchEvent(new Event("kalixo-back")));
    expect(await accueil(page).count()).toBe(1);

    // A date field's open calendar takes the step before the menu does: the calendar is opened on
    // a new record, then the menu over it (a plain click, which leaves the calendar open).
    await barreLaterale(page).getByRole("button", { name: "Vaccins PEV" }).click();
    await page.getByRole("button", { name: "Ajouter Vaccination" }).click();
    await page.getByRole("button", { name: /^Ouvrir le calendrier pour/ }).first().click();
    await page.locator("[data-calendrier-ouvert]").waitFor();
    await page.evaluate(() => document.querySelector<HTMLButtonElement>('button[aria-label="Menu principal"]')!.click());
    await menu.waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event("kalixo-back")));
    expect(await page.locator("[data-calendrier-ouvert]").count()).toBe(0);
    expect(await menu.count()).toBe(1);
    await contexte.close();
  });

  it("guards a changed module form and lets its calendar take the first back step", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, "bureau");
    await creerProprietaire(page);
    const module1 = "Carnet de vaccinations (PEV 0–24 mois), rappels et doses administrées";
    await barreLaterale(page).getByRole("button", { name: module1 }).click();
    await page.getByRole("heading", { name: module1, level: 1 }).waitFor();
    await page.getByRole("button", { name: "Ajouter Vaccination" }).click();
    const centre = page.locator("#champ-centre_sante");
    await centre.fill("CSI Bacongo");

    // An open calendar popover is closed by the back request, and nothing else moves.
    await page.getByRole("button", { name: /^Ouvrir le calendrier pour/ }).first().click();
    await page.locator("[data-calendrier-ouvert]").waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event("kalixo-back")));
    await page.locator("[data-calendrier-ouvert]").waitFor({ state: "detached" });
    expect(await centre.inputValue()).toBe("CSI Bacongo");

    // Leaving through the side bar asks first.
    const garde = page.getByRole("dialog", { name: "Quitter le formulaire en cours" });
    await barreLaterale(page).getByRole("button", { name: "Aide" }).click();
    await garde.waitFor();
    expect(await garde.textContent()).toContain("Un formulaire en cours comporte des modifications non enregistrées.");
    await garde.getByRole("button", { name: "Continuer la saisie" }).click();
    await garde.waitFor({ state: "detached" });
    expect(await centre.inputValue()).toBe("CSI Bacongo");

    await barreLaterale(page).getByRole("button", { name: "Aide" }).click();
    await garde.getByRole("button", { name: "Quitter sans enregistrer" }).click();
    await page.getByRole("heading", { name: "Aide interactive", level: 1 }).waitFor();

    // Back leads to the module's list, not to the abandoned form.
    await page.evaluate(() => window.dispatchEvent(new Event("kalixo-back")));
    await page.getByRole("heading", { name: module1, level: 1 }).waitFor();
    expect(await centre.count()).toBe(0);
    await contexte.close();
  });

  it("menus follow the role, and each account keeps its theme", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, "bureau");
    await creerProprietaire(page);
    await ajouterCompte(page, "gestion", "gestionnaire", "135790");
    await accueil(page).waitFor();

    // Owner: every administrative entry; switches to the dark theme.
    const lateral = barreLaterale(page);
    expect(await lateral.getByRole("button", { name: "Équipe" }).count()).toBe(1);
    expect(await lateral.getByRole("button", { name: "Audit" }).count()).toBe(1);
    expect(await page.getByRole("button", { name: "Paramètres" }).count()).toBe(1);
    await page.getByRole("button", { name: "Changer de thème" }).click();
    await expect.poll(() => theme(page)).toBe("sombre");

    // Manager: Audit but neither Équipe nor Paramètres; starts from the last global theme.
    await page.getByRole("button", { name: "Verrouiller la session" }).click();
    const v = verrou(page);
    expect(await v.compte.evaluate((e) => e.tagName)).toBe("SELECT");
    await deverrouiller(page, "gestion", "135790");
    await accueil(page).waitFor({ timeout: ATTENTE_PIN });
    await expect.poll(() => page.getByText(/Session :/).textContent()).toContain("Compte gestion (Gestionnaire)");
    expect(await lateral.getByRole("button", { name: "Audit" }).count()).toBe(1);
    expect(await lateral.getByRole("button", { name: "Équipe" }).count()).toBe(0);
    expect(await page.getByRole("button", { name: "Paramètres" }).count()).toBe(0);
    await page.setViewportSize(FORMATS.tablette);
    await page.getByRole("button", { name: "Menu principal" }).click();
    const menu = page.getByRole("navigation", { name: "Menu principal" });
    expect(await menu.getByRole("button").allTextContents()).toEqual([
      "Tableau de bord",
      "Carnet de vaccinations (PEV 0–24 mois), rappels et doses administrées",
      "Courbe de croissance (poids, taille, périmètre crânien) et étapes d'éveil",
      "Suivi de l'alimentation (allaitement, biberons, diversification et bouillies)",
      "Rendez-vous pédiatriques, consultations, PMI et contacts médicaux d'urgence",
      "Budget bébé et dépenses (couches, lait, pédiatre, pharmacie et layette)",
      "Journal SHA-256",
      "Formation",
      "Aide interactive",
      "À propos",
      "Mode clair",
      "Verrouiller la session",
    ]);
    await menu.getByRole("button", { name: "Mode clair" }).click();
    await menu.waitFor({ state: "detached" });
    await expect.poll(() => theme(page)).toBe("clair");
    await page.setViewportSize(FORMATS.bureau);

    // Each account gets its own theme back.
    for (const [id, pin, attendu] of [
      [PROPRIETAIRE.identifiant, PROPRIETAIRE.pin, "sombre"],
      ["gestion", "135790", "clair"],
    ] as const) {
      await page.getByRole("button", { name: "Verrouiller la session" }).click();
      await deverrouiller(page, id, pin);
      await accueil(page).waitFor({ timeout: ATTENTE_PIN });
      await expect.poll(() => theme(page)).toBe(attendu);
    }
    await contexte.close();
  });

  it("a reader sees no administrative entries and no example button", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, "bureau");
    await creerProprietaire(page);
    await ajouterCompte(page, "lire", "lecteur", "864200");
    await page.getByRole("button", { name: "Verrouiller la session" }).click();
    await deverrouiller(page, "lire", "864200");
    await accueil(page).waitFor({ timeout: ATTENTE_PIN });
    const lateral = barreLaterale(page);
    expect(await lateral.getByRole("button").allTextContents()).not.toContain("Audit");
    expect(await lateral.getByRole("button").allTextContents()).not.toContain("Équipe");
    expect(await page.getByRole("button", { name: "Charger des exemples (5 modules)" }).count()).toBe(0);
    await contexte.close();
  });
});

describe("frame by viewport", () => {
  it("a phone held sideways keeps the phone layout and its own form settings key", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, { width: 800, height: 400 }, { tactile: true });
    await creerProprietaire(page);
    expect(await page.evaluate(() => document.documentElement.dataset.disposition)).toBe("telephone");
    expect(await barreLaterale(page).count()).toBe(0);
    expect(await barreMobile(page).getByRole("button").count()).toBe(4);
    const cles = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("kalixo-form-affichage")));
    expect(cles.length).toBeGreaterThan(0);
    expect(cles.every((k) => k.startsWith("kalixo-form-affichage-android"))).toBe(true);
    expect((await page.locator("header.entete").boundingBox())?.height).toBe(48);
    await contexte.close();
  });

  it("side bar, bottom bar and menus at phone, tablet and desktop widths; screenshots in both themes", async () => {
    const { page, contexte } = await ouvrir(env.navigateur, env.serveur.url, "bureau");
    await creerProprietaire(page);
    await chargerExemples(page);

    const largeurLaterale = async () => {
      const n = await barreLaterale(page).count();
      return n === 0 ? 0 : ((await barreLaterale(page).boundingBox())?.width ?? 0);
    };
    const cas: Array<[keyof typeof FORMATS, number, string[]]> = [
      ["telephone", 0, ["Vaccins PEV", "Croissance & Éveil", "Alimentation", "Plus"]],
      ["tablette", 80, []],
      ["bureau", 248, []],
    ];
    for (const [format, largeur, entrees] of cas) {
      await page.setViewportSize(FORMATS[format]);
      await expect.poll(largeurLaterale).toBe(largeur);
      expect(await barreMobile(page).getByRole("button").allTextContents()).toEqual(entrees);
      for (const t of ["clair", "sombre"]) {
        if ((await theme(page)) !== t) {
          // Phones have no header theme button: their main menu has the entry.
          if (format === "telephone") {
            await page.getByRole("button", { name: "Menu principal" }).click();
            await page.getByRole("navigation", { name: "Menu principal" }).getByRole("button", { name: /^Mode (sombre|clair)$/ }).click();
          } else {
            await page.getByRole("button", { name: "Changer de thème" }).click();
          }
        }
        await expect.poll(() => theme(page)).toBe(t);
        // The accent stays the same in both themes; icons turn white in the dark one.
        const couleurs = await page.evaluate(() => ({
          entete: getComputedStyle(document.querySelector("header.entete")!).backgroundColor,
          icone: getComputedStyle(document.querySelector(".acces-module .icone")!).backgroundColor,
        }));
        expect(couleurs.entete).toBe("rgb(29, 63, 145)");
        expect(couleurs.icone).toBe(t === "sombre" ? "rgb(255, 255, 255)" : "rgb(29, 63, 145)");
        // Icons are drawn at 18 px, 16 px inside buttons.
        const tailles = await page.evaluate(() =>
          [...document.querySelectorAll<HTMLElement>(".icone")]
            .filter((i) => i.getClientRects().length > 0)
            .map((i) => `${i.dataset.icone}:${i.closest("button") ? "bouton" : "hors"}:${i.getBoundingClientRect().width}`),
        );
        expect(tailles.length).toBeGreaterThan(0);
        expect(tailles.filter((t) => !/:bouton:16$|:hors:18$/.test(t))).toEqual([]);
        if (format === "telephone") {
          // Phones: every control of the frame and the home screen is at least 44 x 44 px.
          const petits = await page.evaluate(() =>
            [...document.querySelectorAll<HTMLElement>(".cadre button")]
              .map((b) => ({ b, r: b.getBoundingClientRect() }))
              .filter(({ r }) => r.width > 0 && (r.width < 44 || r.height < 44))
              .map(({ b, r }) => `${b.textContent || b.getAttribute("aria-label")}: ${r.width}x${r.height}`),
          );
          expect(petits).toEqual([]);
        }
        await page.mouse.move(0, 0);
        await capture(page, `accueil-${FORMATS[format].width}-${t}`);
      }
    }

    // Phone: the "Plus" menu lists modules 4 and 5 under their full names.
    await page.setViewportSize(FORMATS.telephone);
    await barreMobile(page).getByRole("button", { name: "Plus" }).click();
    const plus = page.getByRole("navigation", { name: "Menu Plus" });
    const autres = plus.locator("section").first().getByRole("button");
    expect(await autres.allTextContents()).toEqual([
      "Rendez-vous pédiatriques, consultations, PMI et contacts médicaux d'urgence",
      "Budget bébé et dépenses (couches, lait, pédiatre, pharmacie et layette)",
    ]);
    await capture(page, "menu-plus-360");
    // The bottom bar stays above the drawer's backdrop: "Plus" closes what it opened.
    await barreMobile(page).getByRole("button", { name: "Plus" }).click();
    await plus.waitFor({ state: "detached" });
    await barreMobile(page).getByRole("button", { name: "Plus" }).click();
    await plus.getByRole("button", { name: "Aide", exact: true }).click();
    // Secondary screens on phones: the context bar, and no bottom bar.
    await page.getByText("Aide interactive", { exact: true }).first().waitFor();
    expect(await barreMobile(page).count()).toBe(0);
    await capture(page, "aide-360");
    await page.getByRole("button", { name: "Accueil", exact: true }).click();
    await accueil(page).waitFor();

    // On-screen keyboard: a focused text field hides the bottom bar, a checkbox does not.
    await page.evaluate(() => {
      const zone = document.querySelector(".cadre-ecran")!;
      zone.insertAdjacentHTML("afterbegin", '<input id="essai-texte" type="text"><input id="essai-case" type="checkbox">');
    });
    await page.locator("#essai-texte").focus();
    await barreMobile(page).waitFor({ state: "detached" });
    expect(await page.evaluate(() => document.documentElement.classList.contains("kalixo-kb-open"))).toBe(true);
    await page.locator("#essai-case").focus();
    await barreMobile(page).waitFor();
    await page.locator("#essai-texte").focus();
    await page.locator("#essai-texte").blur();
    await barreMobile(page).waitFor();
    expect(await page.evaluate(() => document.documentElement.classList.contains("kalixo-kb-open"))).toBe(false);

    // Training mode, switched on from a module form: its banner until the user leaves it.
    await barreMobile(page).getByRole("button", { name: "Vaccins PEV" }).click();
    await page.getByRole("button", { name: "Ajouter Vaccination" }).click();
    await page.getByRole("button", { name: "S'entraîner sur ce formulaire" }).click();
    const bandeau = page.getByRole("status").filter({ hasText: "Mode formation — Données fictives isolées" });
    await bandeau.waitFor();
    expect(await bandeau.evaluate((e) => getComputedStyle(e).backgroundColor)).toBe("rgb(37, 99, 235)");
    // Pinned under the header, the form scrolled to its end, with the phone's context bar under it.
    const sousEntete = async () => {
      await page.evaluate(() => window.scrollTo({ top: document.documentElement.scrollHeight, behavior: "instant" }));
      return page.evaluate(() => {
        const bas = (s: string) => document.querySelector(s)?.getBoundingClientRect().bottom;
        const haut = (s: string) => document.querySelector(s)?.getBoundingClientRect().top;
        const contexte = [...document.querySelectorAll(".espace-contexte, .barre-contextuelle")].find((e) => e.getClientRects().length > 0);
        return {
          defile: window.scrollY > 0,
          bandeau: Math.round(haut(".bandeau-formation")! - bas("header.entete")!),
          contexte: contexte ? Math.round(contexte.getBoundingClientRect().top - bas(".bandeau-formation")!) : 0,
        };
      });
    };
    expect(await sousEntete()).toEqual({ defile: true, bandeau: 0, contexte: 0 });
    await capture(page, "coquille-formation-formulaire-360");
    const sortie = bandeau.getByRole("button", { name: "Revenir au mode opérationnel" });
    const boite = await sortie.boundingBox();
    expect(Math.min(boite?.width ?? 0, boite?.height ?? 0)).toBeGreaterThanOrEqual(44);
    await sortie.click();
    await bandeau.waitFor({ state: "detached" });

    // Desktop: the side bar can be hidden and shown again.
    await page.setViewportSize(FORMATS.bureau);
    await page.getByRole("button", { name: "Masquer menu" }).click();
    expect(await barreLaterale(page).count()).toBe(0);
    await page.getByRole("button", { name: "Afficher menu" }).click();
    await expect.poll(largeurLaterale).toBe(248);

    // A very narrow phone shrinks the header title until it fits; wider layouts drop the fitting.
    const titre = () =>
      page.evaluate(() => {
        const t = document.querySelector<HTMLElement>("[data-titre-entete]")!;
        return { taille: parseFloat(getComputedStyle(t).fontSize), deborde: t.scrollWidth - t.clientWidth, style: t.style.fontSize };
      });
    await page.setViewportSize({ width: 260, height: 600 });
    await expect.poll(async () => (await titre()).taille).toBeLessThan(16.5);
    const etroit = await titre();
    expect(etroit.taille).toBeGreaterThanOrEqual(10);
    expect(etroit.deborde).toBeLessThanOrEqual(1);
    await page.setViewportSize(FORMATS.bureau);
    await expect.poll(async () => (await titre()).style).toBe("");

    // The lock screen on a phone.
    await page.setViewportSize(FORMATS.telephone);
    await page.getByRole("button", { name: "Verrouiller la session" }).click();
    await verrou(page).pin.fill("12");
    await capture(page, "verrouillage-360");
    await contexte.close();
  });
});
