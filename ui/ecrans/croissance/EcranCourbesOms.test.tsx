// @vitest-environment jsdom
import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { EXEMPLES } from "../../socle/registres/exemples";
import { definirHorloge } from "../../socle/commun/formats";
import { structureParDefaut, type Structure } from "../../socle/registres/structure";
import { EcranCourbesOms, type ProprietesEcranCourbesOms } from "./EcranCourbesOms";
import { EcranCourbesOmsDiffere } from "./EcranCourbesOmsDiffere";
import type { ChargeurGraphique } from "./GraphiqueCroissance";
import type { OptionsGraphique } from "./graphique-uplot";

// The WHO tables and the chart come as chunks: give them time on a busy machine.
configure({ asyncUtilTimeout: 8000 });

afterEach(() => {
  cleanup();
  definirHorloge();
});

const EXEMPLES_CROISSANCE: Valeurs[] = EXEMPLES.module2.map((v, i) => ({ ...v, id: `ex-module2-${i + 1}`, est_formation: false }));
const FORMATION: Valeurs = { id: "f1", code_mesure: "CRO-F", date_mesure: "12/06/2026", poids_kg: 9.9, taille_cm: 70, perimetre_cranien_cm: 45, est_formation: true };
const LEA: Structure = { ...structureParDefaut(), nomOrganisme: "Famille Ngoma", bebePrenom: "Léa", bebeNaissance: "12/05/2026", bebeSexe: "F" };

/** A stand-in for the drawing library: records what it is asked to draw. */
function faux() {
  const dessins: OptionsGraphique[] = [];
  const marques: Array<number | null> = [];
  const charger: ChargeurGraphique = async () =>
    ({
      creerGraphique: (_cible: HTMLElement, o: OptionsGraphique) => {
        dessins.push(o);
        return { redimensionner: vi.fn(), marquer: (i: number | null) => marques.push(i), detruire: vi.fn() };
      },
    }) as unknown as Awaited<ReturnType<ChargeurGraphique>>;
  return { dessins, marques, charger };
}

function afficher(modif: Partial<ProprietesEcranCourbesOms> = {}) {
  const f = faux();
  const p: ProprietesEcranCourbesOms = {
    structure: LEA,
    mesures: [...EXEMPLES_CROISSANCE, FORMATION],
    peutModifierProfil: true,
    onEnregistrerProfil: vi.fn(async () => {}),
    chargerGraphique: f.charger,
    ...modif,
  };
  // jsdom lays nothing out: give the chart frame a width.
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 720 });
  return { ...render(<EcranCourbesOms {...p} />), ...f, p };
}

const lignesTableau = () =>
  within(screen.getByRole("table", { name: "Mesures et z-scores" }))
    .getAllByRole("row")
    .slice(1)
    .map((r) => within(r).getAllByRole("cell").map((c) => c.textContent));

describe("growth chart screen", () => {
  it("asks for the profile first and saves it through the identity save", async () => {
    definirHorloge(() => new Date(2026, 11, 13, 10).getTime());
    const { p, rerender } = afficher({ structure: { ...structureParDefaut(), nomOrganisme: "Famille Ngoma" } });
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Courbes de croissance OMS");
    expect(screen.queryByRole("button", { name: "Poids" })).toBeNull();
    expect(screen.queryByRole("table")).toBeNull();

    fireEvent.change(screen.getByLabelText("Prénom de bébé"), { target: { value: "  Léa " } });
    fireEvent.change(screen.getByLabelText("Date de naissance"), { target: { value: "12052026" } });
    const sexe = screen.getByLabelText("Sexe") as HTMLSelectElement;
    expect([...sexe.options].map((o) => o.text)).toEqual(["Non renseigné", "Fille", "Garçon"]);
    fireEvent.change(sexe, { target: { value: "F" } });
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer le profil" }));

    await waitFor(() => expect(p.onEnregistrerProfil).toHaveBeenCalledTimes(1));
    expect(p.onEnregistrerProfil).toHaveBeenCalledWith({ ...structureParDefaut(), nomOrganisme: "Famille Ngoma", bebePrenom: "Léa", bebeNaissance: "12/05/2026", bebeSexe: "F" });
    expect(await screen.findByRole("status")).toHaveProperty("textContent", "Profil de bébé enregistré.");

    rerender(<EcranCourbesOms {...p} structure={LEA} />);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Courbes de croissance OMS — Léa");
    expect(screen.getByText("Fille · née le 12/05/2026 · 7 mois")).toBeTruthy();
    expect(await screen.findByRole("table", { name: "Mesures et z-scores" })).toBeTruthy();
  });

  it("refuses a date of birth in the future and keeps the form", async () => {
    definirHorloge(() => new Date(2026, 11, 13, 10).getTime());
    const { p } = afficher({ structure: structureParDefaut() });
    fireEvent.change(screen.getByLabelText("Date de naissance"), { target: { value: "14122026" } });
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer le profil" }));
    expect(await screen.findByText("La date de naissance ne peut pas être postérieure à aujourd'hui.")).toBeTruthy();
    expect(p.onEnregistrerProfil).not.toHaveBeenCalled();
  });

  it("shows a failed save in the form", async () => {
    afficher({ structure: structureParDefaut(), onEnregistrerProfil: vi.fn(async () => Promise.reject(new Error("disque plein"))) });
    fireEvent.change(screen.getByLabelText("Sexe"), { target: { value: "M" } });
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer le profil" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Enregistrement du profil impossible : disque plein");
  });

  it("lists the example measurements, training records left out, and switches curves", async () => {
    const { dessins } = afficher();
    await screen.findByRole("table", { name: "Mesures et z-scores" });
    await waitFor(() => expect(lignesTableau()).toHaveLength(3));
    expect(screen.getAllByRole("columnheader").map((c) => c.textContent)).toEqual(["Date", "Âge (mois)", "Valeur", "z-score"]);
    expect(lignesTableau().map((l) => l.slice(0, 3))).toEqual([
      ["12/05/2026", "0,0", "3,3 kg"],
      ["15/08/2026", "3,1", "6,1 kg"],
      ["18/11/2026", "6,2", "7,8 kg"],
    ]);
    for (const [, , , z] of lignesTableau()) expect(z).toMatch(/^\u2212?\d,\d$/);

    const poids = screen.getByRole("button", { name: "Poids" });
    const taille = screen.getByRole("button", { name: "Taille" });
    expect(poids.getAttribute("aria-pressed")).toBe("true");
    expect(taille.getAttribute("aria-pressed")).toBe("false");
    await waitFor(() => expect(dessins.length).toBeGreaterThan(0));
    expect(dessins.at(-1)!.points.map((p) => p.valeur)).toEqual([3.3, 6.1, 7.8]);
    expect(dessins.at(-1)!.etiquetteY).toBe("Poids (kg)");

    fireEvent.click(screen.getByRole("button", { name: "Tour de tête" }));
    expect(screen.getByRole("button", { name: "Tour de tête" }).getAttribute("aria-pressed")).toBe("true");
    expect(poids.getAttribute("aria-pressed")).toBe("false");
    expect(lignesTableau().map((l) => l[2])).toEqual(["34,5 cm", "40 cm", "43 cm"]);
    await waitFor(() => expect(dessins.at(-1)!.etiquetteY).toBe("Tour de tête (cm)"));
    expect(screen.getByRole("heading", { level: 2, name: /Tour de tête pour l'âge \(cm\) — Fille, 0–24 mois/ })).toBeTruthy();
  });

  it("reads out a measurement reached with the keyboard or the pointer", async () => {
    const { dessins, marques } = afficher();
    const graphique = await screen.findByRole("group", { name: /Poids pour l'âge \(kg\), Fille, de 0 à 24 mois/ });
    await waitFor(() => expect(dessins.length).toBeGreaterThan(0));
    expect(graphique.tabIndex).toBe(0);
    fireEvent.keyDown(graphique, { key: "ArrowRight" });
    const lecture = document.getElementById(graphique.getAttribute("aria-describedby")!)!;
    expect(lecture.textContent).toMatch(/^12\/05\/2026 · 0,0 mois · 3,3 kg · z-score \d,\d$/);
    fireEvent.keyDown(graphique, { key: "End" });
    expect(lecture.textContent).toMatch(/^18\/11\/2026 · 6,2 mois · 7,8 kg · z-score /);
    expect(marques.at(-1)).toBe(2);
    act(() => dessins.at(-1)!.onPointe(1));
    expect(lecture.textContent).toMatch(/^15\/08\/2026 · 3,1 mois · 6,1 kg · z-score /);
  });

  it("keeps the table when the chart cannot be drawn", async () => {
    afficher({ chargerGraphique: () => Promise.reject(new Error("chunk absent")) });
    expect(await screen.findByText("Le graphique n'a pas pu être chargé ; le tableau ci-dessous reprend les mesures.")).toBeTruthy();
    await waitFor(() => expect(lignesTableau()).toHaveLength(3));
  });

  it("exports the PDF through the saver and shows its message", async () => {
    const enregistrerFichier = vi.fn(async () => ({ ok: true, message: "Fichier enregistré dans : C:\\Docs\\courbes-oms-1.pdf" }));
    const createPdf = vi.fn(() => ({ getBase64: async () => "JVBERi0=" }));
    afficher({ servicesPdf: { enregistrerFichier, chargerPdfMake: (async () => ({ createPdf })) as never } });
    await screen.findByRole("table", { name: "Mesures et z-scores" });
    fireEvent.click(screen.getByRole("button", { name: "Exporter PDF" }));
    expect((await screen.findByRole("status")).textContent).toBe("Fichier enregistré dans : C:\\Docs\\courbes-oms-1.pdf");
    expect(enregistrerFichier).toHaveBeenCalledWith(expect.objectContaining({ typeMedia: "application/pdf", contenuBase64: "JVBERi0=" }));
    const description = (createPdf.mock.calls[0] as unknown[])[0] as { pageOrientation: string };
    expect(description.pageOrientation).toBe("landscape");
  });

  it("shows the profile read-only to those who may not change it", async () => {
    afficher({ peutModifierProfil: false });
    fireEvent.click(screen.getByRole("button", { name: "Voir le profil" }));
    expect(screen.getByLabelText("Prénom de bébé").matches(":disabled")).toBe(true);
    expect((screen.getByLabelText("Prénom de bébé") as HTMLInputElement).value).toBe("Léa");
    expect(screen.queryByRole("button", { name: "Enregistrer le profil" })).toBeNull();
  });

  it("loads as its own chunk when reached through the deferred entry", async () => {
    const f = faux();
    render(<EcranCourbesOmsDiffere structure={LEA} mesures={EXEMPLES_CROISSANCE} peutModifierProfil onEnregistrerProfil={vi.fn()} chargerGraphique={f.charger} />);
    expect(screen.getByText("Chargement des courbes OMS…")).toBeTruthy();
    expect(await screen.findByRole("heading", { level: 1, name: "Courbes de croissance OMS — Léa" })).toBeTruthy();
  });
});
