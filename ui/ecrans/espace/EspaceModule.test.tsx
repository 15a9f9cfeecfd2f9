// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { base, ecrireEnregistrement, listerTable, supprimerBase } from "../../socle/donnees/db";
import { structureParDefaut } from "../../socle/registres/structure";
import { definirHorloge } from "../../socle/commun/formats";
import type { DemandeMutation, ResultatMutation } from "../../socle/donnees/mutations";
import type { ProprietesEcranModule } from "./types";
import { oublierEtatsListes } from "./espace-logique";
import { EspaceModule } from "./EspaceModule";
import { FournisseurRetour, PileRetour } from "../../socle/commun/retour";

const module1 = CATALOGUE[0];

beforeEach(async () => {
  pile = new PileRetour();
  await supprimerBase();
  localStorage.clear();
  oublierEtatsListes();
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
});
afterEach(() => {
  cleanup();
  definirHorloge();
});

function proprietes(modif: Partial<ProprietesEcranModule> = {}): ProprietesEcranModule {
  return {
    config: module1,
    utilisateur: "awa",
    role: "proprietaire",
    devise: "FCFA",
    structure: structureParDefaut(),
    modeFormation: false,
    onDirtyChange: vi.fn(),
    onVueChange: vi.fn(),
    onEntrainerFormulaire: vi.fn(),
    onDonneesModifiees: vi.fn(),
    ...modif,
  };
}

const saisir = (cle: string, valeur: string) => fireEvent.change(document.getElementById(`champ-${cle}`)!, { target: { value: valeur } });

async function remplirVaccination() {
  fireEvent.click(await screen.findByRole("button", { name: "Ajouter Vaccination" }));
  saisir("centre_sante", "PMI Bacongo");
  saisir("numero_lot", "LOT-1");
  saisir("quantite", "1");
  saisir("prix_unitaire", "2000");
  saisir("montant_verse", "2000");
}

// The page's back handlers; the workspace registers its own among them.
let pile = new PileRetour();
const avecPile = ({ children }: { children: ReactNode }) => <FournisseurRetour pile={pile}>{children}</FournisseurRetour>;

function retour(): boolean {
  // true when the workspace left the step to the shell
  return !pile.retour();
}

describe("record form in the workspace", () => {
  it("writes one record when Enregistrer is pressed twice during a save", async () => {
    const p = proprietes();
    render(<EspaceModule {...p} />);
    await remplirVaccination();
    const bouton = screen.getByRole("button", { name: "Enregistrer" });
    fireEvent.click(bouton);
    fireEvent.click(bouton);
    fireEvent.submit(bouton.closest("form")!);
    await screen.findByText("Enregistrement créé avec succès.");
    const lignes = await listerTable(module1.table);
    expect(lignes).toHaveLength(1);
    expect(lignes[0]).toMatchObject({ centre_sante: "PMI Bacongo", montant_total: 2000, reste_a_payer: 0, est_exemple: false, version_enregistrement: 1 });
    expect((await base().journal.toArray()).map((e) => e.action)).toEqual(["CREATION"]);
    expect(p.onDonneesModifiees).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem("kalixo-draft-module1-op")).toBeNull();
  });

  it("reports each failing field and writes nothing", async () => {
    render(<EspaceModule {...proprietes()} />);
    await remplirVaccination();
    saisir("centre_sante", "   ");
    saisir("montant_verse", "-5");
    saisir("date_rappel", "31042026");
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer" }));
    await screen.findByText("Le champ « PMI / Clinique / Hôpital » est obligatoire.");
    expect(screen.getByText("Le champ « Payé » ne peut pas être négatif.")).toBeTruthy();
    expect(screen.getAllByText("La date 31/04/2026 n'existe pas dans le calendrier.").length).toBeGreaterThan(0);
    expect(await listerTable(module1.table)).toHaveLength(0);
  });

  it("keeps the training draft apart from the operational one", async () => {
    const { unmount } = render(<EspaceModule {...proprietes({ modeFormation: true })} />);
    await remplirVaccination();
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer" }));
    await screen.findByText("Enregistrement créé avec succès.");
    unmount();
    localStorage.setItem("kalixo-draft-module1-op", JSON.stringify({ centre_sante: "Brouillon réel" }));
    render(<EspaceModule {...proprietes()} />);
    fireEvent.click(await screen.findByRole("button", { name: "Ajouter Vaccination" }));
    expect((document.getElementById("champ-centre_sante") as HTMLInputElement).value).toBe("Brouillon réel");
    const lignes = await listerTable(module1.table);
    expect(lignes.map((l) => l.est_formation)).toEqual([true]);
    expect(await base().journal.count()).toBe(0);
  });
});

describe("showing a module", () => {
  it("lists the records of the current mode, newest first, and starts again when the training flag changes", async () => {
    let ms = Date.UTC(2026, 10, 18, 9, 0, 0);
    definirHorloge(() => (ms += 1000));
    await ecrireEnregistrement(module1.table, { code_vaccin: "REEL-1", date_injection: "01/01/2026" }, "awa");
    await ecrireEnregistrement(module1.table, { code_vaccin: "REEL-2", date_injection: "01/01/2026" }, "awa");
    await ecrireEnregistrement(module1.table, { code_vaccin: "FORM-1" }, "awa", true);
    const p = proprietes();
    const { rerender } = render(<EspaceModule {...p} />);
    await waitFor(() => expect(screen.getAllByRole("checkbox", { name: /^Sélectionner/ }).map((c) => c.getAttribute("aria-label"))).toEqual(["Sélectionner REEL-2", "Sélectionner REEL-1"]));
    expect(screen.getByText("2 éléments")).toBeTruthy();
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "reel-1" } });
    await waitFor(() => expect(screen.getAllByRole("button", { name: "Ouvrir" })).toHaveLength(1));
    rerender(<EspaceModule {...p} modeFormation />);
    // The search was remembered for the module and comes back with it.
    await screen.findByText("Aucun résultat ne correspond à votre recherche ou à vos filtres.");
    expect((screen.getByRole("searchbox") as HTMLInputElement).value).toBe("reel-1");
    fireEvent.click(screen.getByRole("button", { name: "Effacer les filtres" }));
    await waitFor(() => expect(screen.getAllByRole("checkbox", { name: /^Sélectionner/ }).map((c) => c.getAttribute("aria-label"))).toEqual(["Sélectionner FORM-1"]));
  });

  it("draws the rows of a store read before in its first frame, and waits for a store written since", async () => {
    const coches = () => screen.getAllByRole("checkbox", { name: /^Sélectionner/ }).map((c) => c.getAttribute("aria-label"));
    let ms = Date.UTC(2026, 10, 18, 9, 0, 0);
    definirHorloge(() => (ms += 1000));
    await ecrireEnregistrement(module1.table, { code_vaccin: "VAC-A" }, "awa");
    await listerTable(module1.table);
    const premier = render(<EspaceModule {...proprietes()} />);
    expect(screen.queryByText("Chargement des données locales...")).toBeNull();
    expect(coches()).toEqual(["Sélectionner VAC-A"]);
    premier.unmount();

    await ecrireEnregistrement(module1.table, { code_vaccin: "VAC-B" }, "awa");
    render(<EspaceModule {...proprietes()} />);
    expect(screen.getByText("Chargement des données locales...")).toBeTruthy();
    await waitFor(() => expect(coches()).toEqual(["Sélectionner VAC-B", "Sélectionner VAC-A"]));
  });

  it("on the owner's page, reloads the open list and sheet when another device's changes were written", async () => {
    const premier = await ecrireEnregistrement(module1.table, { code_vaccin: "PC-1", centre_sante: "PMI Bacongo" }, "awa");
    const p = proprietes({ revisionDonneesExternes: 0 });
    const { rerender } = render(<EspaceModule {...p} />);
    fireEvent.click(await screen.findByRole("button", { name: "Ouvrir" }));
    await screen.findByText("PMI Bacongo");
    // The exchange writes a phone's edit and a phone's new record, then moves the revision on.
    await ecrireEnregistrement(module1.table, { ...premier, op_uuid: "op-telephone-1", centre_sante: "PMI Ouenzé" }, "papa");
    await ecrireEnregistrement(module1.table, { code_vaccin: "TEL-1" }, "papa");
    // Nothing is read again until the revision moves.
    expect(screen.queryByText("PMI Ouenzé")).toBeNull();
    rerender(<EspaceModule {...p} revisionDonneesExternes={1} />);
    await screen.findByText("PMI Ouenzé");
    fireEvent.click(screen.getByRole("button", { name: "Retour à la liste" }));
    await waitFor(() => expect(screen.getAllByRole("checkbox", { name: /^Sélectionner/ }).map((c) => c.getAttribute("aria-label")).sort()).toEqual(["Sélectionner PC-1", "Sélectionner TEL-1"]));
  });
});

describe("list table", () => {
  it("shows the first six columns of the module with their full labels, then the actions", async () => {
    const module = { ...module1, colonnes: [...module1.colonnes, "montant_verse", "observations"] };
    await ecrireEnregistrement(module1.table, { code_vaccin: "VAC-1", montant_verse: 500 }, "awa");
    render(<EspaceModule {...proprietes({ config: module })} />);
    await screen.findByRole("button", { name: "Ouvrir" });
    const libelles = module1.colonnes.map((cle) => module1.champs.find((c) => c.cle === cle)!.libelle);
    expect(screen.getAllByRole("columnheader").map((th) => th.textContent)).toEqual([
      "",
      ...libelles.map((l, i) => (i === 1 ? `${l} [Z-A]` : l)),
      "Actions",
    ]);
    expect(screen.queryByText("500 FCFA")).toBeNull();
  });
});

describe("back step and modals", () => {
  it("closes the innermost open thing first and leaves the list to the shell", async () => {
    await ecrireEnregistrement(module1.table, { code_vaccin: "VAC-1", statut: "Programmé — À venir" }, "awa");
    await ecrireEnregistrement(module1.table, { code_vaccin: "VAC-2", statut: "Administré & Validé" }, "awa");
    const p = proprietes();
    render(<EspaceModule {...p} />, { wrapper: avecPile });
    fireEvent.click(await screen.findByRole("checkbox", { name: "Sélectionner VAC-1" }));
    fireEvent.click(screen.getByRole("button", { name: "Supprimer (1)" }));
    expect(screen.getByRole("dialog", { name: "Confirmer la suppression" }).textContent).toContain("1 élément(s) sélectionné(s)");
    let laisse = true;
    act(() => {
      laisse = retour();
    });
    expect(laisse).toBe(false);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("button", { name: "Supprimer (1)" })).toBeTruthy();
    act(() => {
      laisse = retour();
    });
    expect(laisse).toBe(true);

    // A modified form: the back step asks, a second one closes the question, the form stays.
    fireEvent.click(screen.getAllByRole("button", { name: "Modifier" })[0]);
    saisir("centre_sante", "Changé");
    expect(p.onDirtyChange).toHaveBeenLastCalledWith(true);
    act(() => {
      laisse = retour();
    });
    expect(laisse).toBe(false);
    expect(screen.getByRole("dialog", { name: "Modifications non enregistrées" })).toBeTruthy();
    act(() => {
      retour();
    });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect((document.getElementById("champ-centre_sante") as HTMLInputElement).value).toBe("Changé");
    fireEvent.click(screen.getAllByRole("button", { name: "Annuler" })[0]);
    fireEvent.click(screen.getByRole("button", { name: "Abandonner" }));
    await screen.findByRole("searchbox");
    expect(p.onDirtyChange).toHaveBeenLastCalledWith(false);
    expect(p.onVueChange).toHaveBeenLastCalledWith("liste", module1.nom);
  });

  it("keeps hidden records in the selection and deletes them all from the sheet or the list", async () => {
    for (const code of ["VAC-1", "VAC-2", "VAC-3"]) await ecrireEnregistrement(module1.table, { code_vaccin: code, centre_sante: code === "VAC-3" ? "École" : "PMI" }, "awa");
    render(<EspaceModule {...proprietes()} />);
    fireEvent.click(await screen.findByRole("checkbox", { name: "Tout sélectionner" }));
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "ecole" } });
    await waitFor(() => expect(screen.getAllByRole("button", { name: "Ouvrir" })).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "Supprimer (3)" }));
    fireEvent.click(screen.getAllByRole("button", { name: "Confirmer la suppression" }).at(-1)!);
    await screen.findByText("3 élément(s) supprimé(s) définitivement.");
    expect(await listerTable(module1.table)).toHaveLength(0);
    const journal = await base().journal.toArray();
    expect(journal.filter((e) => e.action === "SUPPRESSION_GROUPEE").map((e) => e.details)).toEqual(["nb=3"]);
  });
});

describe("collaborator page", () => {
  it("sends edits as mutations with the base version and goes back to the list on a conflict", async () => {
    const envoyees: DemandeMutation[] = [];
    let reponse: ResultatMutation = { ok: true };
    const onMutationExterne = async (m: DemandeMutation) => {
      envoyees.push(m);
      return reponse;
    };
    const ligne = { id: "r1", code_vaccin: "VAC-9", version_enregistrement: 4, cree_le: "2026-11-01T00:00:00.000Z", modifie_le: "2026-11-02T00:00:00.000Z", est_formation: false, centre_sante: "PMI", numero_lot: "L", quantite: 1, prix_unitaire: 0, montant_verse: 0, date_injection: "01/11/2026", date_rappel: "01/12/2026", nom_vaccin: "BCG + Polio 0 (Naissance)", statut: "Rappel imminent" };
    const p = proprietes({ role: "operateur", tablesExternes: { [module1.table]: [ligne, { ...ligne, id: "t1", est_formation: true }] }, onMutationExterne });
    render(<EspaceModule {...p} />);
    await waitFor(() => expect(screen.getAllByRole("button", { name: "Ouvrir" })).toHaveLength(1));
    expect(screen.queryByRole("button", { name: /Supprimer/ })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Modifier" }));
    saisir("numero_lot", "L2");
    fireEvent.click(screen.getByRole("button", { name: "Mettre à jour" }));
    await screen.findByText("Modifications enregistrées.");
    expect(envoyees[0]).toMatchObject({ type: "upsert", table: module1.table, base_version: 4, record: { id: "r1", numero_lot: "L2", version_enregistrement: 5, cree_le: ligne.cree_le, est_formation: false } });

    reponse = { ok: false, conflit: true };
    fireEvent.click(screen.getByRole("button", { name: "Modifier" }));
    saisir("numero_lot", "L3");
    fireEvent.click(screen.getByRole("button", { name: "Mettre à jour" }));
    await screen.findByText("Conflit détecté : choisissez la version dans la fenêtre de résolution.");
    expect(screen.getByRole("searchbox")).toBeTruthy();
    expect(await listerTable(module1.table)).toHaveLength(0);
  });
});
