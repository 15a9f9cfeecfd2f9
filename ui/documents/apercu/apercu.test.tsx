// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { structureParDefaut } from "../../socle/registres/structure";
import { ApercuA4, type ProprietesApercuA4 } from "./ApercuA4";
import { echelleAjustee, echelleZoom, nombrePages, tailleCadre, texteZoom } from "./mise-en-page";

afterEach(() => cleanup());

describe("viewer paging and zoom rules", () => {
  it.each([
    [0, "portrait", 1],
    [16, "portrait", 1],
    [17, "portrait", 2],
    [10, "landscape", 1],
    [21, "landscape", 3],
  ] as const)("%i rows in %s: %i page(s)", (n, o, pages) => {
    expect(nombrePages(n, o)).toBe(pages);
  });

  it.each([
    [1280, 794, 1, 1], // never above 1
    [600, 794, 1, 0.7305], // (600 − 20) / 794
    [600, 794, 0.7320, 0.7320], // a change of 0.004 or less is not applied
    [600, 794, 0.7360, 0.7305],
    [100, 1123, 1, 0.24], // 240 px at least, and never below 0.24
    [360, 1123, 1, 0.3028],
  ])("fit: stage %i, sheet %i, current %f → %f", (scene, feuille, courante, attendu) => {
    expect(echelleAjustee(scene, feuille, courante)).toBe(attendu);
  });

  it("zoom steps of 0.12 within 0.24..2, shown as a rounded percentage; frame size", () => {
    expect(echelleZoom(0.7305, 1)).toBe(0.851);
    expect(echelleZoom(0.3, -1)).toBe(0.24);
    expect(echelleZoom(1.95, 1)).toBe(2);
    expect(texteZoom(0.7305)).toBe("73 %");
    expect(tailleCadre(794, 1123, 1300, 0.5)).toEqual({ largeur: 397, hauteur: 650 });
    expect(tailleCadre(794, 1123, 900, 0.5)).toEqual({ largeur: 397, hauteur: 562 });
  });
});

function proprietes(modif: Partial<ProprietesApercuA4> = {}): ProprietesApercuA4 {
  return {
    titre: "Vaccination",
    reference: "VAC-1",
    dateDocument: "01/12/2026",
    structure: { ...structureParDefaut(), signataireTitre: "Dr", signataireNom: "Ngoma" },
    orientation: "portrait",
    typeDocument: "fiche",
    entetes: ["Rubrique", "Information enregistrée"],
    lignes: Array.from({ length: 17 }, (_, i) => [`Champ ${i + 1}`, `Valeur ${i + 1}`]),
    alignementsCellules: [[{ h: "right", v: "top", pad: "compact" }, { h: "center", v: "bottom", pad: "confort" }]],
    paires: true,
    onChangerOrientation: vi.fn(),
    onImprimer: vi.fn(),
    onTelechargerPdf: vi.fn(),
    onFermer: vi.fn(),
    ...modif,
  };
}

const dialogue = () => screen.getByRole("dialog", { name: "Aperçu A4 : Vaccination" });

describe("A4 viewer", () => {
  it("pages 16 rows, signature on the last page only, header band and footer", () => {
    render(<ApercuA4 {...proprietes()} />);
    const d = dialogue();
    expect(within(d).getByText("Page 1 / 2")).toBeTruthy();
    const table = within(d).getByRole("table");
    expect(within(table).getAllByRole("columnheader").map((th) => th.textContent)).toEqual(["Rubrique", "Information enregistrée"]);
    expect(within(table).getAllByRole("row")).toHaveLength(17);
    const premiere = within(table).getAllByRole("cell").slice(0, 2);
    expect(premiere.map((td) => td.textContent)).toEqual(["Champ 1", "Valeur 1"]);
    expect(premiere[0].style.textAlign).toBe("right");
    expect(premiere[0].style.padding).toBe("6px 9px");
    expect(premiere[1].style.verticalAlign).toBe("bottom");
    expect(premiere[0].className).toBe("apercu-a4-libelle");
    expect(premiere[1].className).toBe("");
    expect(d.textContent).toContain("VACCINATION");
    expect(d.textContent).toContain("Format Portrait (A4 vertical) (210 × 297 mm) · 2 colonnes");
    for (const t of ["Mon Entreprise", "République du Congo", "Devise : FCFA (XAF)", "Réf. : VAC-1", "Date : 01/12/2026", "Format : A4 Portrait", "A4 Portrait · Page 1 / 2"]) {
      expect(d.textContent).toContain(t);
    }
    expect(d.textContent).not.toContain("Fait à");
    expect((within(d).getByRole("button", { name: "Préc." }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(within(d).getByRole("button", { name: "Suiv." }));
    expect(within(d).getByText("Page 2 / 2")).toBeTruthy();
    expect(within(d).getAllByRole("row")).toHaveLength(2);
    expect(d.textContent).toContain("Fait à Brazzaville, le 01/12/2026");
    expect(d.textContent).toContain("Signature et cachet");
    expect(d.textContent).toContain("Dr Ngoma");
    expect((within(d).getByRole("button", { name: "Suiv." }) as HTMLButtonElement).disabled).toBe(true);
    expect(d.querySelector<HTMLElement>(".apercu-a4-feuille")!.style.width).toBe("794px");
  });

  it("a new orientation redraws on the first page in fit mode; Escape closes", () => {
    const p = proprietes();
    const { rerender } = render(<ApercuA4 {...p} />);
    fireEvent.click(within(dialogue()).getByRole("button", { name: "Suiv." }));
    fireEvent.click(within(dialogue()).getByRole("button", { name: "Zoom avant" }));
    expect(within(dialogue()).getByRole("button", { name: "Ajuster" }).getAttribute("aria-pressed")).toBe("false");
    const paire = within(dialogue()).getByRole("radiogroup", { name: "Orientation A4" });
    fireEvent.click(within(paire).getByRole("radio", { name: "Paysage" }));
    expect(p.onChangerOrientation).toHaveBeenCalledWith("landscape");
    rerender(<ApercuA4 {...p} orientation="landscape" lignes={p.lignes.slice(0, 9)} entetes={["Rubrique", "Information", "Rubrique", "Information"]} />);
    expect(within(dialogue()).getByText("Page 1 / 1")).toBeTruthy();
    expect(within(dialogue()).getByRole("button", { name: "Ajuster" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(paire).getByRole("radio", { name: "Paysage" }).getAttribute("aria-checked")).toBe("true");
    expect(dialogue().querySelector<HTMLElement>(".apercu-a4-feuille")!.style.width).toBe("1123px");
    expect(dialogue().textContent).toContain("A4 Paysage · Page 1 / 1");
    expect(within(dialogue()).getByRole("button", { name: "PDF (Paysage)" })).toBeTruthy();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(p.onFermer).toHaveBeenCalledTimes(1);
  });

  it("zoom: − and + by 12 points, Ajuster back to the stage width, full screen toggle", () => {
    render(<ApercuA4 {...proprietes()} />);
    // jsdom lays nothing out: the stage is 0 px wide, so fit mode uses the 240 px floor.
    const d = dialogue();
    expect(within(d).getByText("30 %")).toBeTruthy();
    fireEvent.click(within(d).getByRole("button", { name: "Zoom avant" }));
    expect(within(d).getByText("42 %")).toBeTruthy();
    fireEvent.click(within(d).getByRole("button", { name: "Zoom arrière" }));
    fireEvent.click(within(d).getByRole("button", { name: "Zoom arrière" }));
    expect(within(d).getByText("24 %")).toBeTruthy();
    fireEvent.click(within(d).getByRole("button", { name: "Ajuster" }));
    expect(within(d).getByText("30 %")).toBeTruthy();
    const cadre = d.querySelector<HTMLElement>(".apercu-a4-cadre")!;
    expect(cadre.style.width).toBe(`${Math.ceil(794 * 0.3023)}px`);
    fireEvent.click(within(d).getByRole("button", { name: "Plein écran" }));
    expect(d.className).toContain("plein-ecran");
    fireEvent.click(within(d).getByRole("button", { name: "Réduire" }));
    expect(d.className).not.toContain("plein-ecran");
  });

  it("status line while printing and exporting, cleared at the end; sharing only when offered", async () => {
    let finir: () => void = () => {};
    const onImprimer = vi.fn(() => new Promise<void>((ok) => (finir = ok)));
    const onPartager = vi.fn();
    const { rerender } = render(<ApercuA4 {...proprietes({ onImprimer, orientation: "landscape" })} />);
    expect(within(dialogue()).queryByRole("button", { name: "Partager" })).toBeNull();
    fireEvent.click(within(dialogue()).getByRole("button", { name: "Imprimer" }));
    expect(within(dialogue()).getByRole("status").textContent).toBe("Préparation de l'impression A4 Paysage…");
    expect((within(dialogue()).getByRole("button", { name: "PDF (Paysage)" }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => finir());
    expect(within(dialogue()).getByRole("status").textContent).toBe("");
    const onTelechargerPdf = vi.fn(() => new Promise<void>((ok) => (finir = ok)));
    rerender(<ApercuA4 {...proprietes({ onTelechargerPdf, onPartager })} />);
    fireEvent.click(within(dialogue()).getByRole("button", { name: "PDF (Portrait)" }));
    expect(within(dialogue()).getByRole("status").textContent).toBe("Génération du PDF A4 Portrait…");
    await act(async () => finir());
    expect(within(dialogue()).getByRole("status").textContent).toBe("");
    fireEvent.click(within(dialogue()).getByRole("button", { name: "Partager" }));
    expect(onPartager).toHaveBeenCalledTimes(1);
    fireEvent.click(within(dialogue()).getByRole("button", { name: "Fermer l'aperçu et revenir" }));
  });

  it("never fails without optional parts: no reference, no rows, images only when switched on", () => {
    const png = "data:image/png;base64,AAAA";
    render(
      <ApercuA4
        {...proprietes({
          reference: undefined,
          lignes: [],
          signable: false,
          structure: { ...structureParDefaut(), afficherLogo: true, logoDataUrl: png, signatureDataUrl: png },
        })}
      />,
    );
    const d = dialogue();
    expect(d.textContent).not.toContain("Réf. :");
    expect(within(d).getByText("Page 1 / 1")).toBeTruthy();
    expect(within(d).getByRole("img", { name: "Logo entreprise" })).toBeTruthy();
    expect(d.textContent).not.toContain("Signature");
  });
});
