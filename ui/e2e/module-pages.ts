// Page objects of the module workspace: list, record form, record sheet and their modals.
import type { Locator, Page } from "playwright-core";
import { CATALOGUE } from "../socle/registres/catalogue";

export function espace(page: Page, moduleId = "module1") {
  const module = CATALOGUE.find((m) => m.id === moduleId) ?? CATALOGUE[0];
  const lignes = page.locator("table.table-enregistrements tbody tr:not(.ligne-espace)");
  return {
    module,
    titre: page.getByRole("heading", { level: 1, name: module.nom }),
    compte: page.locator(".espace-compte"),
    // The banner around the announced message: its text and its close button.
    message: page.locator(".bandeau-message", { has: page.getByRole("status") }),
    fermerMessage: page.getByRole("button", { name: "Fermer le message" }),
    recherche: page.getByRole("searchbox", { name: `Rechercher dans ${module.nom}` }),
    filtre: page.getByRole("combobox", { name: "Filtrer par statut" }),
    ajouter: page.getByRole("button", { name: `Ajouter ${module.objetCentral}` }),
    importer: page.getByRole("button", { name: "Importer CSV" }),
    exporter: page.getByRole("button", { name: "CSV", exact: true }),
    outils: page.getByRole("button", { name: /^Outils/ }),
    supprimerSelection: page.getByRole("button", { name: /^Supprimer \(\d+\)$/ }),
    effacerFiltres: page.getByRole("button", { name: "Effacer les filtres" }),
    toutSelectionner: page.getByRole("checkbox", { name: "Tout sélectionner" }),
    entete: (libelle: string) => page.getByRole("columnheader").getByRole("button", { name: new RegExp(`^${libelle.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}( \\[(A-Z|Z-A)\\])?$`) }),
    lignes,
    ligne: (texte: string): Locator => lignes.filter({ hasText: texte }),
    /** Texts of one column (1 = the first module column) of the drawn rows. */
    async colonne(index: number): Promise<string[]> {
      return lignes.locator(`td:nth-child(${index + 1})`).allTextContents();
    },
    pasDeResultat: page.getByText("Aucun résultat ne correspond à votre recherche ou à vos filtres."),
  };
}

export function formulaire(page: Page) {
  const champ = (cle: string) => page.locator(`#champ-${cle}`);
  return {
    champ,
    erreur: (cle: string) => champ(cle).locator("xpath=ancestor::div[contains(@class,'champ ')][1]").locator(".champ-erreur"),
    enregistrer: page.getByRole("button", { name: "Enregistrer", exact: true }),
    mettreAJour: page.getByRole("button", { name: "Mettre à jour" }),
    annuler: page.getByRole("button", { name: "Annuler", exact: true }).last(),
    calendrier: (libelle: string) => page.getByRole("button", { name: `Ouvrir le calendrier pour ${libelle}` }),
  };
}

export function modales(page: Page) {
  return {
    nonEnregistre: page.getByRole("dialog", { name: "Modifications non enregistrées" }),
    abandonner: page.getByRole("button", { name: "Abandonner" }),
    continuer: page.getByRole("button", { name: "Continuer la saisie" }),
    suppression: page.getByRole("dialog", { name: "Confirmer la suppression" }),
    confirmer: page.getByRole("dialog", { name: "Confirmer la suppression" }).getByRole("button", { name: "Confirmer la suppression" }),
  };
}

/** Opens a module from the side bar (desktop) or the main menu. */
export async function ouvrirModule(page: Page, moduleId: string): Promise<void> {
  const module = CATALOGUE.find((m) => m.id === moduleId) ?? CATALOGUE[0];
  const echapper = (t: string) => t.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const nom = new RegExp(`^(${echapper(module.nom)}|${echapper(module.nomCourt ?? module.nom)})$`);
  const barre = page.getByRole("navigation", { name: "Navigation principale" });
  if (await barre.isVisible()) await barre.getByRole("button", { name: nom }).click();
  else {
    await page.getByRole("button", { name: "Menu principal" }).click();
    await page.getByRole("navigation", { name: "Menu principal" }).getByRole("button", { name: module.nom }).click();
  }
  await espace(page, moduleId).titre.waitFor();
}
