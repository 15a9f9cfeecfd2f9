// The module workspace in a real browser, on the owner's device: records created, edited and
// deleted through the form and the list, drafts, search, filter, sort, CSV files, roles, and the
// list, form and sheet at phone, tablet and desktop widths.
import { readFile } from "node:fs/promises";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import {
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
  proprietaireAvecExemples,
} from "./outils";
import { espace, formulaire, modales, ouvrirModule } from "./module-pages";

let env: Awaited<ReturnType<typeof environnement>>;
let contexte: BrowserContext;
let page: Page;

beforeAll(async () => {
  env = await environnement();
  ({ contexte, page } = await proprietaireAvecExemples(env.navigateur, env.serveur.url));
});
afterAll(async () => {
  await contexte?.close().catch(() => undefined);
  await env?.fermer();
});

function aujourdhui(): string {
  const d = new Date();
  return `${String(d.getDate()).padStart(2, "0")}/${String(d.getMonth() + 1).padStart(2, "0")}/${d.getFullYear()}`;
}

describe("module workspace (owner)", () => {
  it("exports the shown vaccinations as a CSV file and imports it back as new records", async () => {
    await ouvrirModule(page, "module1");
    const e = espace(page, "module1");
    await expect.poll(() => e.compte.textContent()).toBe("3 éléments (exemples)");

    const [telechargement] = await Promise.all([page.waitForEvent("download"), e.exporter.click()]);
    expect(telechargement.suggestedFilename()).toBe(`module1-${aujourdhui().replace(/\//g, "-")}.csv`);
    const chemin = await telechargement.path();
    const octets = await readFile(chemin);
    expect([...octets.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const lignes = octets.subarray(3).toString("utf8").split("\r\n");
    expect(lignes).toHaveLength(4);
    expect(lignes[0].startsWith("Code dose;Date vaccin;Prochain rappel;Vaccin (Calendrier PEV);")).toBe(true);
    expect(lignes.slice(1).map((l) => l.split(";")[0]).sort()).toEqual(["VAC-NDR-001", "VAC-NDR-002", "VAC-NDR-003"]);
    await expect.poll(() => e.message.textContent()).toMatch(/^3 ligne\(s\) CSV exportée\(s\)\. Fichier « module1-.*\.csv » téléchargé\.Fermer$/);

    const [choix] = await Promise.all([page.waitForEvent("filechooser"), e.importer.click()]);
    await choix.setFiles(chemin);
    await expect.poll(() => e.message.textContent()).toBe("3 ligne(s) importée(s) depuis le fichier CSV.Fermer");
    await expect.poll(() => e.compte.textContent()).toBe("6 éléments");
    // The imported copies are real records with the same values.
    expect(await e.ligne("VAC-NDR-003").count()).toBe(2);
    expect(await e.ligne("VAC-NDR-003").filter({ hasText: "EXEMPLE" }).count()).toBe(1);
  });

  it("creates a vaccination through the form, with defaults, required and date checks", async () => {
    const e = espace(page, "module1");
    const f = formulaire(page);
    await e.ajouter.click();
    await expect.poll(() => f.champ("code_vaccin").inputValue()).toMatch(new RegExp(`^VAC-${new Date().getFullYear()}-\\d{4}$`));
    expect(await f.champ("date_injection").inputValue()).toBe(aujourdhui());
    expect(await f.champ("date_rappel").inputValue()).toBe(aujourdhui());
    expect(await f.champ("nom_vaccin").inputValue()).toBe("BCG + Polio 0 (Naissance)");
    expect(await f.champ("statut").inputValue()).toBe("Administré & Validé");

    // Typing goes through the mask; an impossible date is reported when the box is left.
    await f.champ("date_rappel").fill("");
    await f.champ("date_rappel").pressSequentially("31042026");
    expect(await f.champ("date_rappel").inputValue()).toBe("31/04/2026");
    await f.champ("numero_lot").fill("LOT-77");
    await f.champ("quantite").fill("2");
    await f.champ("prix_unitaire").fill("1 500");
    await f.champ("montant_verse").fill("1000");
    expect(await f.champ("montant_total").inputValue()).toBe("3 000 FCFA");
    expect(await f.champ("reste_a_payer").inputValue()).toBe("2 000 FCFA");
    expect(await f.champ("prix_unitaire").inputValue()).toBe("1 500");
    await f.enregistrer.click();
    await expect.poll(() => f.erreur("centre_sante").textContent()).toBe("Le champ « PMI / Clinique / Hôpital » est obligatoire.");
    expect(await f.erreur("date_rappel").textContent()).toBe("La date 31/04/2026 n'existe pas dans le calendrier.");
    await capture(page, "module-formulaire-erreurs-1280");

    // The calendar fixes the date: 12 May 2026.
    await f.calendrier("Prochain rappel").click();
    await page.getByRole("combobox", { name: "Année" }).selectOption("2026");
    await page.getByRole("combobox", { name: "Mois" }).selectOption({ label: "Mai" });
    await page.getByRole("dialog").getByRole("button", { name: "12", exact: true }).click();
    expect(await f.champ("date_rappel").inputValue()).toBe("12/05/2026");
    expect(await f.erreur("date_rappel").count()).toBe(0);

    await f.champ("centre_sante").fill("Centre de santé École Bacongo");
    await f.enregistrer.click();
    await expect.poll(() => e.message.textContent()).toBe("Enregistrement créé avec succès.Fermer");
    await expect.poll(() => e.compte.textContent()).toBe("7 éléments");
    expect(await e.ligne("Centre de santé École Bacongo").count()).toBe(1);
  });

  it("edits the record: the sheet then shows version 2", async () => {
    const e = espace(page, "module1");
    const f = formulaire(page);
    await e.ligne("École Bacongo").getByRole("button", { name: "Modifier" }).click();
    await f.champ("numero_lot").fill("LOT-78");
    await f.mettreAJour.click();
    await expect.poll(() => e.message.textContent()).toBe("Modifications enregistrées.Fermer");
    await e.ligne("École Bacongo").getByRole("button", { name: "Ouvrir" }).click();
    await expect.poll(() => page.getByText(/^Version \d+$/).textContent()).toBe("Version 2");
    expect(await page.getByText("LOT-78", { exact: true }).count()).toBe(1);
    await page.getByRole("button", { name: "Retour à la liste" }).click();
    await e.recherche.waitFor();
  });

  it("keeps the draft of an abandoned new form", async () => {
    const e = espace(page, "module1");
    const f = formulaire(page);
    const m = modales(page);
    await e.ajouter.click();
    await f.champ("centre_sante").fill("PMI Ouenzé");
    await f.annuler.click();
    await m.nonEnregistre.waitFor();
    await m.abandonner.click();
    await e.recherche.waitFor();
    await e.ajouter.click();
    expect(await f.champ("centre_sante").inputValue()).toBe("PMI Ouenzé");
    await f.annuler.click();
    await e.recherche.waitFor();
  });

  it("searches without accents", async () => {
    const e = espace(page, "module1");
    await e.recherche.fill("ecole");
    await expect.poll(() => e.lignes.count()).toBe(1);
    expect(await e.lignes.first().textContent()).toContain("École Bacongo");
    await e.recherche.fill("");
    await expect.poll(() => e.lignes.count()).toBe(7);
  });

  it("filters and searches module 5, then clears the filters", async () => {
    await ouvrirModule(page, "module5");
    const e = espace(page, "module5");
    await expect.poll(() => e.lignes.count()).toBe(3);
    await e.filtre.selectOption("Payée");
    await expect.poll(() => e.lignes.count()).toBe(2);
    await e.recherche.fill("lait");
    await expect.poll(() => e.lignes.count()).toBe(1);
    expect(await e.lignes.first().textContent()).toContain("BUD-NDR-002");
    await e.recherche.fill("zzz introuvable");
    await e.pasDeResultat.waitFor();
    await e.effacerFiltres.click();
    await expect.poll(() => e.lignes.count()).toBe(3);
    expect(await e.filtre.inputValue()).toBe("TOUS");
    expect(await e.recherche.inputValue()).toBe("");
  });

  it("sorts module 5 by amount and by purchase date", async () => {
    const e = espace(page, "module5");
    await e.entete("Montant").click();
    await expect.poll(() => e.colonne(5)).toEqual(["9 500 FCFA", "14 500 FCFA", "22 000 FCFA"]);
    expect(await e.entete("Montant").textContent()).toBe("Montant [A-Z]");
    await e.entete("Montant").click();
    await expect.poll(() => e.colonne(5)).toEqual(["22 000 FCFA", "14 500 FCFA", "9 500 FCFA"]);
    expect(await e.entete("Montant").textContent()).toBe("Montant [Z-A]");
    await e.entete("Date achat").click();
    await expect.poll(() => e.colonne(2)).toEqual(["18/11/2026", "24/11/2026", "28/11/2026"]);
    expect(await e.entete("Montant").textContent()).toBe("Montant");
  });

  it("deletes two selected records with one grouped journal entry", async () => {
    const e = espace(page, "module5");
    const m = modales(page);
    await e.ligne("BUD-NDR-001").getByRole("checkbox").check();
    await e.ligne("BUD-NDR-003").getByRole("checkbox").check();
    await e.supprimerSelection.click();
    await m.suppression.waitFor();
    expect(await m.suppression.textContent()).toContain("Voulez-vous supprimer définitivement 2 élément(s) sélectionné(s) ?");
    await m.confirmer.click();
    await expect.poll(() => e.message.textContent()).toBe("2 élément(s) supprimé(s) définitivement.Fermer");
    await expect.poll(() => e.lignes.count()).toBe(1);

    await page.getByRole("navigation", { name: "Navigation principale" }).getByRole("button", { name: "Audit" }).click();
    const ligne = page.getByRole("row").filter({ hasText: "SUPPRESSION_GROUPEE" });
    await expect.poll(() => ligne.count()).toBe(1);
    expect(await ligne.textContent()).toContain("budget_depenses_bebe");
    const details = await page.evaluate(async () => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open("kalixo_com_kalixo_nidora");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const lignes = await new Promise<{ action: string; details: string }[]>((ok, ko) => {
        const r = db.transaction("journal").objectStore("journal").getAll();
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      db.close();
      return lignes.filter((l) => l.action === "SUPPRESSION_GROUPEE").map((l) => l.details);
    });
    expect(details).toEqual(["nb=2"]);
  });

  it("draws the rows in view of a long list and comes back to the same place from a sheet", async () => {
    const lignes = Array.from({ length: 120 }, (_, i) => ({
      id: `long-${i}`,
      op_uuid: `op-long-${i}`,
      version_enregistrement: 1,
      cree_le: "2026-11-01T00:00:00.000Z",
      modifie_le: `2026-11-01T00:${String(Math.floor(i / 60)).padStart(2, "0")}:${String(i % 60).padStart(2, "0")}.000Z`,
      est_exemple: false,
      est_formation: false,
      code_repas: `ALM-L-${String(i).padStart(3, "0")}`,
      date_repas: "01/12/2026",
      type_alimentation: "Allaitement maternel exclusif",
      detail_menu: `Tétées ${i}`,
      tolerance_bebe: "Très bien toléré",
      quantite: 1,
      prix_unitaire: 0,
      montant_total: 0,
      statut: "Adopté — Validé",
    }));
    await insererDansBase(page, "alimentation_bebe", lignes);
    await ouvrirModule(page, "module3");
    const e = espace(page, "module3");
    await expect.poll(() => e.compte.textContent()).toBe("123 éléments");
    await page.evaluate(() => window.scrollTo({ top: 3000, behavior: "instant" }));
    // The row under the middle of the window is drawn; same dates keep the newest first.
    const auMilieu = () =>
      page.evaluate(() => document.elementFromPoint(640, window.innerHeight / 2)?.closest("tr")?.getAttribute("data-id") ?? "");
    await expect.poll(auMilieu).toMatch(/^long-\d+$/);
    const id = await auMilieu();
    await page.locator(`tr[data-id="${id}"]`).getByRole("button", { name: "Ouvrir" }).click();
    await page.getByText(/^Version \d+$/).waitFor();
    await page.getByRole("button", { name: "Retour à la liste" }).click();
    await expect.poll(() => page.evaluate(() => Math.round(window.scrollY))).toBe(3000);
    expect(await auMilieu()).toBe(id);
  });

  it("keeps the rows drawn when the window narrows from desktop to phone width in one step", async () => {
    // The resize event comes while the desktop frame is still drawn at phone width, the table far
    // down the page; the phone frame then brings it up without any further event.
    const petitTelephone = { width: 360, height: 640 };
    for (const [depart, arrivee] of [
      [FORMATS.bureau, petitTelephone],
      [petitTelephone, FORMATS.bureau],
    ]) {
      const disposition = (taille: { width: number }) => (taille.width < 640 ? "telephone" : "bureau");
      await page.setViewportSize(depart);
      await page.waitForFunction((d) => document.documentElement.dataset.disposition === d, disposition(depart));
      await ouvrirModule(page, "module4");
      const e = espace(page, "module4");
      await expect.poll(() => e.lignes.count()).toBe(3);
      await page.setViewportSize(arrivee);
      await page.waitForFunction((d) => document.documentElement.dataset.disposition === d, disposition(arrivee));
      // No scroll gesture: the three rows are drawn again where the table now sits.
      await expect.poll(() => e.lignes.count(), { timeout: 3_000 }).toBe(3);
      expect(await page.evaluate(() => window.scrollY)).toBe(0);
      await e.lignes.first().scrollIntoViewIfNeeded();
      expect(await e.lignes.first().isVisible()).toBe(true);
    }
  });

  it("draws the list, the form and the sheet at phone, tablet and desktop widths", async () => {
    for (const format of ["telephone", "tablette", "bureau"] as const) {
      await page.setViewportSize(FORMATS[format]);
      await page.waitForFunction((d) => document.documentElement.dataset.disposition === d, format);
      await ouvrirModule(page, "module1");
      const e = espace(page, "module1");
      await e.recherche.waitFor();
      await capture(page, `module-liste-${FORMATS[format].width}`);
      if (format === "bureau") {
        // Row buttons sit on one line, and an example's code is not cut by its badge.
        const exemple = e.ligne("VAC-NDR-001").filter({ hasText: "EXEMPLE" });
        const [ouvrirBoite, crayonBoite] = await Promise.all([
          exemple.getByRole("button", { name: "Ouvrir" }).boundingBox(),
          exemple.getByRole("button", { name: "Modifier" }).boundingBox(),
        ]);
        expect(Math.abs(ouvrirBoite!.y + ouvrirBoite!.height / 2 - (crayonBoite!.y + crayonBoite!.height / 2))).toBeLessThanOrEqual(1);
        expect(await exemple.locator("td:nth-child(2)").evaluate((td) => td.scrollWidth <= td.clientWidth)).toBe(true);
      }
      await e.ligne("École Bacongo").getByRole("button", { name: "Ouvrir" }).click();
      await page.getByText(/^Version \d+$/).waitFor();
      await capture(page, `module-fiche-${FORMATS[format].width}`);
      await page.getByRole("button", { name: "Modifier", exact: true }).click();
      await formulaire(page).mettreAJour.waitFor();
      await capture(page, `module-formulaire-${FORMATS[format].width}`);
      if (format === "bureau") {
        // Second row of the vaccination form: 38, 25, 12 and 25 % of the row, inputs on one line,
        // and no label cut short.
        const boites = await page.evaluate(() =>
          ["centre_sante", "numero_lot", "quantite", "prix_unitaire"].map((cle) => {
            const r = document.getElementById(`champ-${cle}`)!.getBoundingClientRect();
            return { haut: Math.round(r.top), champ: document.getElementById(`champ-${cle}`)!.closest(".champ")!.getBoundingClientRect().width };
          }),
        );
        expect(new Set(boites.map((b) => b.haut)).size).toBe(1);
        const total = boites.reduce((s, b) => s + b.champ, 0);
        expect(boites.map((b) => Math.round((b.champ * 100) / total))).toEqual([38, 25, 12, 25]);
        const coupes = await page.evaluate(() =>
          [...document.querySelectorAll(".grille-champs .champ-libelle")].filter((l) => l.scrollWidth > l.clientWidth + 1).map((l) => l.textContent),
        );
        expect(coupes).toEqual([]);
      }
      // No horizontal overflow of the page itself.
      expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth + 1)).toBe(true);
      await formulaire(page).annuler.click();
      await e.recherche.waitFor();
    }
  });

  it("fits the six columns and the actions into a desktop window for every module, and scrolls inside its frame on a tablet", async () => {
    await page.setViewportSize(FORMATS.bureau);
    await page.waitForFunction(() => document.documentElement.dataset.disposition === "bureau");
    const mesures = () =>
      page.evaluate(() => {
        const cadre = document.querySelector(".table-cadre")!;
        const entetes = [...cadre.querySelectorAll("thead th")];
        const boite = (el: Element) => {
          const r = el.getBoundingClientRect();
          return { gauche: r.left, droite: r.right };
        };
        const boutons = [...cadre.querySelectorAll<HTMLElement>("thead .entete-tri")];
        return {
          deborde: cadre.scrollWidth > cadre.clientWidth,
          cadre: boite(cadre),
          sixieme: boite(entetes[6]),
          actions: { ...boite(entetes[7]), texte: entetes[7].textContent },
          fenetre: window.innerWidth,
          // Header labels are never cut, and wrap to two lines at most.
          entetesCoupes: boutons
            .filter((b) => b.scrollWidth > b.clientWidth || b.getBoundingClientRect().height > 2 * parseFloat(getComputedStyle(b).lineHeight) + 1)
            .map((b) => b.textContent),
        };
      });
    for (const id of ["module1", "module2", "module3", "module4", "module5"]) {
      await ouvrirModule(page, id);
      const e = espace(page, id);
      await e.lignes.first().waitFor();
      // The sort mark of a column is part of what must fit.
      await e.entete(e.module.champs.find((c) => c.cle === e.module.colonnes[3])!.libelle).click();
      await page.locator("th[aria-sort] .marque-tri").waitFor();
      const m = await mesures();
      expect({ id, deborde: m.deborde, entetesCoupes: m.entetesCoupes }).toEqual({ id, deborde: false, entetesCoupes: [] });
      expect(m.sixieme.gauche).toBeGreaterThanOrEqual(m.cadre.gauche);
      expect(m.sixieme.droite).toBeLessThanOrEqual(Math.min(m.fenetre, m.actions.gauche) + 1);
      expect(m.actions.texte).toBe("Actions");
      expect(m.actions.droite).toBeLessThanOrEqual(m.fenetre);
      if (id === "module1") await capture(page, "module-liste-colonnes-1280");
    }

    // A tablet frame is too narrow for six columns: the table scrolls inside its frame, the actions
    // stay at its right edge, and the page itself does not scroll sideways.
    await page.setViewportSize(FORMATS.tablette);
    await page.waitForFunction(() => document.documentElement.dataset.disposition === "tablette");
    await ouvrirModule(page, "module1");
    await espace(page, "module1").lignes.first().waitFor();
    const tablette = await mesures();
    expect(tablette.deborde).toBe(true);
    expect(tablette.actions.droite).toBeLessThanOrEqual(tablette.cadre.droite);
    expect(tablette.actions.droite).toBeGreaterThan(tablette.cadre.droite - 4);
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth + 1)).toBe(true);
    await page.setViewportSize(FORMATS.bureau);
  });
});

describe("module workspace (reader)", () => {
  it("offers a lecteur no create, edit, delete or import control", async () => {
    const { contexte: c, page: p } = await ouvrir(env.navigateur, env.serveur.url, "bureau");
    try {
      await creerProprietaire(p);
      await chargerExemples(p);
      const sel = "00112233445566778899aabbccddeeff";
      await insererDansBase(p, "comptes", [
        {
          id: "id-lecteur",
          identifiant: "lecteur1",
          nom_affiche: "lecteur1",
          nom_complet: "Compte lecteur",
          role: "lecteur",
          sel_hex: sel,
          pin_hash_hex: await hacherDansPage(p, "135790", sel),
          actif: true,
          premier_acces: false,
          cree_le: "2026-11-18T09:30:00.000Z",
        },
      ]);
      await p.getByRole("button", { name: "Verrouiller la session" }).click();
      await deverrouiller(p, "lecteur1", "135790");
      await p.getByRole("heading", { name: /^Tableau de bord/ }).waitFor({ timeout: ATTENTE_PIN });
      await ouvrirModule(p, "module1");
      const e = espace(p, "module1");
      await expect.poll(() => e.compte.textContent()).toBe("3 éléments (exemples) · Lecture seule");
      await expect.poll(() => e.lignes.count()).toBe(3);
      expect(await e.ajouter.count()).toBe(0);
      expect(await e.importer.count()).toBe(0);
      expect(await e.lignes.getByRole("button", { name: "Modifier" }).count()).toBe(0);
      await e.toutSelectionner.check();
      expect(await p.getByRole("button", { name: /Supprimer/ }).count()).toBe(0);
      await e.ligne("VAC-NDR-001").getByRole("button", { name: "Ouvrir" }).click();
      await p.getByText(/^Version \d+$/).waitFor();
      expect(await p.getByRole("button", { name: /Supprimer|Modifier/ }).count()).toBe(0);
    } finally {
      await c.close();
    }
  }, 150_000);
});
