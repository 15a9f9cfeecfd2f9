// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chiffrerSauvegarde, serialiserEnveloppe } from "../../access/sauvegarde/chiffrement";
import { base, ecrireStructure, lireStructure, supprimerBase } from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import { structureParDefaut, type Structure } from "../../socle/registres/structure";
import { EcranParametres, type EmplacementOrientation, type ProprietesParametres } from "./EcranParametres";
import type { DecodeurImage } from "./image";

// Each backup or restore runs 600 000 PBKDF2 iterations: allow for a busy machine.
vi.setConfig({ testTimeout: 60_000 });

// A PNG signature and header announcing 4 000 × 3 000 (the decoder is injected).
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0x0f, 0xa0, 0, 0, 0x0b, 0xb8, 8, 2, 0, 0, 0]);
const decodeur: DecodeurImage = async () => ({
  largeur: 4000,
  hauteur: 3000,
  encoder: async (l, h, type) => `data:${type};base64,${btoa(`${l}x${h}`)}`,
  liberer: () => undefined,
});

interface Suivi {
  structures: Structure[];
  enregistrees: Structure[];
  donnees: number;
}

function monter(initiale: Structure, extra: Partial<ProprietesParametres> = {}) {
  const suivi: Suivi = { structures: [], enregistrees: [], donnees: 0 };
  function Hote() {
    const [s, setS] = useState(initiale);
    return (
      <EcranParametres
        structure={s}
        utilisateur="awa"
        compteId="c1"
        telephone={false}
        onStructureChange={(n) => {
          suivi.structures.push(n);
          setS(n);
        }}
        onParametresEnregistres={(n) => suivi.enregistrees.push(n)}
        onDonneesModifiees={() => suivi.donnees++}
        decodeurImage={decodeur}
        {...extra}
      />
    );
  }
  const vue = render(<Hote />);
  return { suivi, vue };
}

// Labels of required fields end with a decorative "*", hidden from assistive technology.
const champ = (nom: string) => screen.getByLabelText(new RegExp(`^${nom}( \\*)?$`)) as HTMLInputElement;

async function journal() {
  return (await base().journal.orderBy("horodatage").toArray()).map((e) => [e.utilisateur, e.action, e.cible, e.details]);
}

function choisirFichier(input: HTMLInputElement, contenu: BlobPart, nom: string, type: string) {
  Object.defineProperty(input, "files", { value: [new File([contenu], nom, { type })], configurable: true });
  fireEvent.change(input);
}

beforeEach(async () => {
  await supprimerBase();
  localStorage.clear();
  document.documentElement.removeAttribute("style");
  let ms = Date.UTC(2026, 10, 18, 9, 30, 0);
  definirHorloge(() => (ms += 11));
});
afterEach(() => {
  cleanup();
  definirHorloge();
});

describe("identity form", () => {
  it("stores nothing before the button; then saves, journals MAJ_PARAMETRES and hands the identity on", async () => {
    const initiale = { ...structureParDefaut(), nomOrganisme: "Famille Ngoma", afficherLogo: true };
    await ecrireStructure(initiale);
    const { suivi } = monter(initiale);

    expect(screen.getAllByRole("heading").map((h) => h.textContent)).toEqual([
      "Identité de votre entreprise et documents A4",
      "Logo, signature et cachet client sur vos documents A4 (UNI-17)",
      "Orientation par défaut des impressions et exports PDF",
      "Affichage des formulaires, sauvegardes chiffrées et exemples",
    ]);
    const pays = screen.getByRole("combobox", { name: "Pays & devise" }) as HTMLSelectElement;
    expect(pays.value).toBe("CG");
    expect(within(pays).getAllByRole("option")[2].textContent).toBe("République du Congo (+242 — FCFA)");
    expect(champ("Mentions en-tête A4").tagName).toBe("TEXTAREA");

    fireEvent.change(champ("Entreprise"), { target: { value: " Famille Ilunga " } });
    fireEvent.change(pays, { target: { value: "CD" } });
    expect(champ("Mentions en-tête A4").value).toBe("République démocratique du Congo\nDevise : CDF (CDF)");
    fireEvent.change(champ("Ville signature"), { target: { value: "Kinshasa" } });
    fireEvent.change(champ("Fonction"), { target: { value: "Maman" } });
    fireEvent.change(champ("Signataire"), { target: { value: "Grace Ilunga" } });
    expect((await lireStructure()).nomOrganisme).toBe("Famille Ngoma");
    expect(await journal()).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Enregistrer l'identité" }));
    expect((await screen.findByRole("status")).textContent).toContain("Identité et préférences documentaires enregistrées.");
    const attendue = {
      ...initiale,
      nomOrganisme: "Famille Ilunga",
      paysCode: "CD",
      devise: "CDF",
      mentionsDroite: "République démocratique du Congo\nDevise : CDF (CDF)",
      villeSignature: "Kinshasa",
      signataireFonction: "Maman",
      signataireNom: "Grace Ilunga",
    };
    expect(await lireStructure()).toEqual(attendue);
    expect(await journal()).toEqual([["awa", "MAJ_PARAMETRES", "structure", "Famille Ilunga"]]);
    expect(suivi.structures).toEqual([attendue]);
    expect(suivi.enregistrees).toEqual([attendue]);
    expect(champ("Entreprise").value).toBe("Famille Ilunga");
  });

  it("refuses an empty organisation name and writes nothing", async () => {
    monter(structureParDefaut());
    fireEvent.change(champ("Entreprise"), { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer l'identité" }));
    expect((await screen.findByRole("alert")).textContent).toContain("Le nom de l'entreprise est obligatoire.");
    expect(await journal()).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Fermer le message" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the restored identity after a restore, so that a later save keeps it", async () => {
    const { suivi, vue } = monter({ ...structureParDefaut(), nomOrganisme: "Ancienne" });
    fireEvent.change(champ("Entreprise"), { target: { value: "Saisie non enregistrée" } });
    const texte = serialiserEnveloppe(
      await chiffrerSauvegarde({ structure: { nomOrganisme: "Famille restaurée", villeSignature: "Pointe-Noire" }, vaccinations_bebe: [{ id: "r1" }] }, "phrase secrète"),
    );
    choisirFichier(vue.container.querySelector('input[accept="application/json,.json"]')!, texte, "s.kalixo.json", "application/json");
    const d = await screen.findByRole("dialog", { name: "Restaurer une sauvegarde chiffrée" });
    fireEvent.change(within(d).getByLabelText(/^Phrase secrète/), { target: { value: "phrase secrète" } });
    fireEvent.click(within(d).getByRole("button", { name: "Déchiffrer et restaurer" }));
    fireEvent.click(await within(d).findByRole("button", { name: "Restaurer" }, { timeout: 50_000 }));
    expect((await screen.findByRole("status", {}, { timeout: 50_000 })).textContent).toContain("Sauvegarde restaurée : 1 module(s), 1 fiche(s).");
    expect(champ("Entreprise").value).toBe("Famille restaurée");
    expect(champ("Ville signature").value).toBe("Pointe-Noire");
    expect(suivi.structures.at(-1)?.nomOrganisme).toBe("Famille restaurée");
    expect(suivi.donnees).toBe(1);
  });
});

describe("images", () => {
  it("imports a PNG (downscaled), switches it on and shows it; refuses a text file", async () => {
    const { suivi, vue } = monter(structureParDefaut());
    const entree = vue.container.querySelector<HTMLInputElement>('input[data-visuel="logoDataUrl"]')!;
    expect(entree.accept).toBe("image/png,image/jpeg,image/webp");
    expect(screen.getByRole("button", { name: "Importer mon logo" })).toBeTruthy();

    choisirFichier(entree, PNG, "logo.png", "image/png");
    expect((await screen.findByRole("status")).textContent).toContain("Visuel importé et activé pour vos documents A4.");
    const url = `data:image/png;base64,${btoa("1200x900")}`;
    expect(screen.getByRole<HTMLImageElement>("img", { name: "Logo importé" }).src).toBe(url);
    expect((screen.getByRole("checkbox", { name: "Afficher mon logo sur les PDF" }) as HTMLInputElement).checked).toBe(true);
    expect(await lireStructure()).toMatchObject({ logoDataUrl: url, afficherLogo: true });
    expect(entree.value).toBe("");

    const cachet = vue.container.querySelector<HTMLInputElement>('input[data-visuel="cachetDataUrl"]')!;
    choisirFichier(cachet, "nom;prenom\nAwa;Ngoma", "cachet.png", "image/png");
    expect((await screen.findByRole("alert")).textContent).toContain("Impossible de charger ce fichier image.");
    expect(await lireStructure()).not.toHaveProperty("cachetDataUrl");
    expect(suivi.enregistrees).toHaveLength(1);
  });

  it("check boxes save at once; Retour au manuscrit switches signature and stamp off and keeps the images", async () => {
    const initiale = { ...structureParDefaut(), signatureDataUrl: "data:image/png;base64,QQ==", cachetDataUrl: "data:image/png;base64,Qg==" };
    await ecrireStructure(initiale);
    const { suivi } = monter(initiale);
    fireEvent.click(screen.getByRole("checkbox", { name: "Apposer ma signature" }));
    await waitFor(async () => expect((await lireStructure()).apposerSignature).toBe(true));
    fireEvent.click(screen.getByRole("checkbox", { name: "Apposer mon cachet" }));
    await waitFor(async () => expect((await lireStructure()).apposerCachet).toBe(true));

    fireEvent.click(screen.getByRole("button", { name: "Retour au manuscrit" }));
    expect((await screen.findByText(/Retour au manuscrit activé/)).textContent).toBe(
      "Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.",
    );
    expect(await lireStructure()).toEqual({ ...initiale, apposerSignature: false, apposerCachet: false });
    expect((screen.getByRole("checkbox", { name: "Apposer ma signature" }) as HTMLInputElement).checked).toBe(false);
    expect(screen.getByRole<HTMLImageElement>("img", { name: "Signature importée" }).src).toBe(initiale.signatureDataUrl);
    expect((await journal()).map((e) => e[1])).toEqual(["MAJ_PARAMETRES", "MAJ_PARAMETRES", "MAJ_PARAMETRES"]);
    expect(suivi.enregistrees).toHaveLength(3);
  });
});

describe("orientation, display and examples", () => {
  it("draws the three orientation selectors in order and reports their choice and the reset", async () => {
    const rendus: string[] = [];
    const retablir = vi.fn();
    let dernier: EmplacementOrientation[] = [];
    monter(structureParDefaut(), {
      rendreSelecteurOrientation: (e) => {
        rendus.push(e.type);
        dernier = [...dernier.filter((x) => x.type !== e.type), e];
        return <div role="radiogroup" aria-label={e.titre} />;
      },
      onRetablirOrientations: retablir,
    });
    expect(screen.getAllByRole("radiogroup").map((g) => g.getAttribute("aria-label"))).toEqual([
      "Fiches individuelles",
      "États récapitulatifs & tableaux",
      "Fiches vierges terrain (PDF)",
    ]);
    act(() => dernier.find((e) => e.type === "liste")!.onChoisie("landscape"));
    expect(screen.getByRole("status").textContent).toContain("Orientation des états récapitulatifs enregistrée : Paysage.");
    act(() => dernier.find((e) => e.type === "vierge")!.onChoisie("portrait"));
    expect(screen.getByRole("status").textContent).toContain("Orientation des fiches vierges enregistrée : Portrait.");
    rendus.length = 0;
    fireEvent.click(screen.getByRole("button", { name: "Rétablir les recommandations (Portrait / Paysage)" }));
    expect(retablir).toHaveBeenCalledOnce();
    expect(rendus).toEqual(["fiche", "liste", "vierge"]);
    expect(screen.getByRole("status").textContent).toContain(
      "Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).",
    );
  });

  it("sliders are named by their live label, apply at once and are kept for the account", () => {
    monter(structureParDefaut());
    const hauteur = screen.getByRole("slider", { name: "Hauteur (44 px)" });
    fireEvent.change(hauteur, { target: { value: "52" } });
    expect(screen.getByRole("slider", { name: "Hauteur (52 px)" })).toBe(hauteur);
    fireEvent.change(screen.getByRole("slider", { name: "Écart libellé (8 px)" }), { target: { value: "12" } });
    expect(document.documentElement.style.getPropertyValue("--hauteur-champ")).toBe("52px");
    expect(document.documentElement.style.getPropertyValue("--espacement-libelle")).toBe("12px");
    expect(JSON.parse(localStorage.getItem("kalixo-form-affichage-c1")!)).toEqual({ hauteurChampPx: 52, espacementLibellePx: 12 });
    expect(champ("Exemple de libellé").value).toBe("Saisie confortable 16 px — hauteur et espacement appliqués");
    fireEvent.click(screen.getByRole("button", { name: "Rétablir les valeurs par défaut" }));
    expect(screen.getByRole("slider", { name: "Hauteur (44 px)" })).toBeTruthy();
    expect(screen.getByRole("slider", { name: "Écart libellé (8 px)" })).toBeTruthy();
  });

  it("phone layout: anchor links, dp units, its own sample and reset", () => {
    monter(structureParDefaut(), { telephone: true });
    expect(screen.getAllByRole("link").map((a) => a.textContent)).toEqual(["Identité", "Visuels A4", "Orientation", "Affichage"]);
    expect(screen.getByRole("slider", { name: "Hauteur (40 dp)" })).toBeTruthy();
    expect(screen.getByRole("slider", { name: "Écart libellé (2 dp)" })).toBeTruthy();
    expect(champ("Exemple de libellé").value).toBe("Saisie 40 dp / 2 dp — compacte et confortable");
    expect(screen.getByRole("button", { name: "Rétablir par défaut (40 dp / 2 dp)" })).toBeTruthy();
    const avant = window.location.href;
    fireEvent.click(screen.getByRole("link", { name: "Orientation" }));
    expect(window.location.href).toBe(avant);
  });

  it("example buttons report their counts and refresh the home counts", async () => {
    const { suivi } = monter(structureParDefaut());
    fireEvent.click(screen.getByRole("button", { name: "Générer des exemples" }));
    expect((await screen.findByText(/exemples créés/)).textContent).toBe("15 exemples créés.");
    expect(suivi.donnees).toBe(1);
    fireEvent.click(screen.getByRole("button", { name: "Effacer les exemples" }));
    expect((await screen.findByText(/exemples supprimés/)).textContent).toBe("15 exemples supprimés (vos fiches réelles sont préservées).");
    expect(suivi.donnees).toBe(2);
  });
});
