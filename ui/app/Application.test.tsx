// @vitest-environment jsdom
// The shell's start-up decision and its navigation guard, with a stand-in workspace that can
// report a changed form and take back steps the way the real one does.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ETAPES_RETOUR, useRetour } from "../socle/commun/retour";
import type { ContexteEcran } from "../socle/shell/ecran";
import { ECRANS } from "./ecrans";

function EspaceFactice(p: ContexteEcran) {
  const [formulaire, setFormulaire] = useState(false);
  useRetour(ETAPES_RETOUR.espace, formulaire, () => {
    setFormulaire(false);
    p.signalerVueModule("liste");
    p.signalerFormulaireModifie(false);
  });
  return (
    <div>
      <h1>{p.module.nom}</h1>
      <p>{formulaire ? "vue formulaire" : "vue liste"}</p>
      <button
        type="button"
        onClick={() => {
          setFormulaire(true);
          p.signalerVueModule("formulaire");
          p.signalerFormulaireModifie(true);
        }}
      >
        Saisir
      </button>
    </div>
  );
}

/** The registry with the stand-in in place of the workspace. */
const ECRANS_ESSAI = ECRANS.map((e) => (e.ecran === "module" ? { ...e, Composant: (p: ContexteEcran) => <EspaceFactice key={p.module.id} {...p} /> } : e));

import { Application } from "./Application";
import { ecrireCompte, ecrireStructure, supprimerBase, type Account } from "../socle/donnees/db";
import { structureParDefaut } from "../socle/registres/structure";
import { lancerLecturesDemarrage, lecturesDemarrageArrivees, lecturesDemarrageFinies } from "./demarrage";

function compte(id: string, identifiant: string, role: string, actif = true): Account {
  return {
    id,
    identifiant,
    nom_affiche: identifiant,
    nom_complet: `Nom ${identifiant}`,
    role,
    sel_hex: "00112233445566778899aabbccddeeff",
    pin_hash_hex: "0".repeat(64),
    actif,
    cree_le: "2026-11-18T09:30:00.000Z",
  };
}

beforeEach(async () => {
  await supprimerBase();
  sessionStorage.clear();
  localStorage.clear();
  window.scrollTo = () => undefined;
});
afterEach(() => {
  cleanup();
});

describe("start-up decision", () => {
  // Mounted before the start reads are over (a browser), or once they are (the desktop window,
  // whose first render then draws the first screen, with no loading text before it).
  it.each<[string, Account[], string | null, string, "before" | "after"]>(
    (["before", "after"] as const).flatMap((montage) => [
      ["no account: wizard, whatever the session holds", [], "a1", "Bienvenue dans KALIXO Nidora Pro", montage],
      ["session names an active account: home", [compte("a1", "awa", "proprietaire")], "a1", "Tableau de bord — Crèche Soleil", montage],
      ["session names a revoked account: lock screen", [compte("a0", "awa", "proprietaire"), compte("a1", "ancien", "operateur", false)], "a1", "Déverrouillage de l'application", montage],
      ["no session: lock screen", [compte("a1", "awa", "proprietaire")], null, "Déverrouillage de l'application", montage],
    ]),
  )("%s (mounted %s the reads)", async (_n, comptes, session, titre, montage) => {
    for (const c of comptes) await ecrireCompte(c);
    await ecrireStructure({ ...structureParDefaut(), nomOrganisme: "Crèche Soleil" });
    if (session) sessionStorage.setItem("kalixo-session-uid", session);
    if (montage === "after") {
      lancerLecturesDemarrage();
      await lecturesDemarrageFinies();
      render(<Application ecrans={ECRANS_ESSAI} />);
      expect(screen.queryByText("Chargement de KALIXO Nidora Pro...")).toBeNull();
      screen.getByRole("heading", { name: titre, level: 1 });
      // Nothing left behind: a later start reads afresh.
      expect(lecturesDemarrageArrivees()).toBeNull();
    } else {
      render(<Application ecrans={ECRANS_ESSAI} />);
      expect(screen.getByText("Chargement de KALIXO Nidora Pro...")).toBeTruthy();
    }
    await screen.findByRole("heading", { name: titre, level: 1 });
    if (titre.startsWith("Déverrouillage")) {
      expect(screen.getByText("Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.")).toBeTruthy();
      expect((screen.getByLabelText("Compte *") as HTMLInputElement).value).toBe("awa");
    }
  });
});

describe("collaborator page", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    window.history.replaceState({}, "", "/");
  });

  it.each<[string, string, unknown, string]>([
    ["join address and a server in main mode", "/rejoindre-equipe?invite=123456", { mode_principal: true, structure_nom: "Crèche" }, "Rejoindre l'équipe"],
    ["join address answered with a page, not JSON", "/rejoindre-equipe", null, "Bienvenue dans KALIXO Nidora Pro"],
  ])("%s", async (_n, adresse, reponse, titre) => {
    window.history.replaceState({}, "", adresse);
    const charger = vi.fn(async () =>
      reponse === null
        ? new Response("<!doctype html>", { headers: { "content-type": "text/html" } })
        : new Response(JSON.stringify(reponse), { headers: { "content-type": "application/json" } }),
    );
    vi.stubGlobal("fetch", charger);
    render(<Application ecrans={ECRANS_ESSAI} />);
    await screen.findByRole("heading", { name: titre, level: 1 });
    expect(charger).toHaveBeenCalledWith("/api/wifi/info", expect.anything());
  });
});

describe("navigation guard and back request", () => {
  beforeEach(async () => {
    await ecrireCompte(compte("a1", "awa", "proprietaire"));
    sessionStorage.setItem("kalixo-session-uid", "a1");
  });

  const lateral = (nom: string) => {
    const nav = screen.getByRole("navigation", { name: "Navigation principale" });
    const b = [...nav.querySelectorAll("button")].find((x) => x.textContent === nom);
    if (!b) throw new Error(`entrée ${nom} absente`);
    return b;
  };
  const module2 = "Courbe de croissance (poids, taille, périmètre crânien) et étapes d'éveil";
  const retour = () => act(() => void window.dispatchEvent(new Event("kalixo-back")));

  it("holds navigation away from a changed form until the user decides", async () => {
    render(<Application ecrans={ECRANS_ESSAI} />);
    await screen.findByRole("heading", { name: /Tableau de bord/ });
    fireEvent.click(lateral(module2));
    await screen.findByRole("heading", { name: module2 });
    fireEvent.click(screen.getByRole("button", { name: "Saisir" }));

    // Guarded: the modal shows, the form stays.
    fireEvent.click(lateral("Aide"));
    const modale = await screen.findByRole("dialog", { name: "Quitter le formulaire en cours" });
    expect(modale.textContent).toContain("Modifications non enregistrées");
    expect(screen.getByText("vue formulaire")).toBeTruthy();

    // The back request first closes the modal, staying on the form.
    retour();
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.getByText("vue formulaire")).toBeTruthy();

    // "Continuer la saisie" drops the held action.
    fireEvent.click(lateral("Aide"));
    fireEvent.click(await screen.findByRole("button", { name: "Continuer la saisie" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.getByRole("heading", { name: module2 })).toBeTruthy();

    // "Quitter sans enregistrer" runs it.
    fireEvent.click(lateral("Aide"));
    fireEvent.click(await screen.findByRole("button", { name: "Quitter sans enregistrer" }));
    await screen.findByRole("heading", { name: /^Aide interactive hors ligne — / });
  });

  it("opening the module already shown, past the guard, brings back its list", async () => {
    render(<Application ecrans={ECRANS_ESSAI} />);
    await screen.findByRole("heading", { name: /Tableau de bord/ });
    fireEvent.click(lateral(module2));
    await screen.findByRole("heading", { name: module2 });
    fireEvent.click(screen.getByRole("button", { name: "Saisir" }));
    fireEvent.click(lateral(module2));
    fireEvent.click(await screen.findByRole("button", { name: "Quitter sans enregistrer" }));
    await screen.findByText("vue liste");
    // Same place: the stack did not grow, so one back step leads home.
    retour();
    await screen.findByRole("heading", { name: /Tableau de bord/ });
  });

  it("lets the workspace take a back step before the stack does", async () => {
    render(<Application ecrans={ECRANS_ESSAI} />);
    await screen.findByRole("heading", { name: /Tableau de bord/ });
    fireEvent.click(lateral(module2));
    await screen.findByRole("heading", { name: module2 });
    fireEvent.click(screen.getByRole("button", { name: "Saisir" }));

    retour();
    await screen.findByText("vue liste");
    expect(screen.getByRole("heading", { name: module2 })).toBeTruthy();

    // Not consumed any more: the stack leads home, and the guard is not asked.
    retour();
    await screen.findByRole("heading", { name: /Tableau de bord/ });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("draws no administrative entry that an operator may not use", async () => {
    await ecrireCompte({ ...compte("a1", "awa", "operateur") });
    render(<Application ecrans={ECRANS_ESSAI} />);
    await screen.findByRole("heading", { name: /Tableau de bord/ });
    const nav = screen.getByRole("navigation", { name: "Navigation principale" });
    expect([...nav.querySelectorAll("button")].map((b) => b.textContent)).toEqual([
      "Accueil",
      "Carnet de vaccinations (PEV 0–24 mois), rappels et doses administrées",
      module2,
      "Suivi de l'alimentation (allaitement, biberons, diversification et bouillies)",
      "Rendez-vous pédiatriques, consultations, PMI et contacts médicaux d'urgence",
      "Budget bébé et dépenses (couches, lait, pédiatre, pharmacie et layette)",
      "Formation",
      "Aide",
      "À propos",
    ]);
    expect(screen.queryByRole("button", { name: "Paramètres" })).toBeNull();
  });
});
