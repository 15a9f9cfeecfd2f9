// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { definirHorloge } from "../../socle/commun/formats";
import { structureParDefaut } from "../../socle/registres/structure";
import { SelecteurOrientation } from "../../documents/composants/SelecteurOrientation";
import { CLE_MEMOIRE_ORIENTATION } from "../../documents/modele/orientation";
import { MESSAGE_SELECTION_CACHEE, useDocumentsModule, type OptionsDocumentsModule } from "./useDocumentsModule";

// PDF rendering is slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });

const module1 = CATALOGUE[0];
const records: Valeurs[] = [
  { id: "r1", code_vaccin: "VAC-1", nom_vaccin: "BCG + Polio 0 (Naissance)", prix_unitaire: 2500, quantite: 1 },
  { id: "r2", code_vaccin: "VAC-2", nom_vaccin: "Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)", prix_unitaire: 4000, quantite: 2 },
];

let telecharges: string[];
beforeEach(() => {
  localStorage.clear();
  definirHorloge(() => 1796126419006);
  telecharges = [];
  URL.createObjectURL = () => "blob:x";
  URL.revokeObjectURL = () => {};
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    telecharges.push(this.download);
  });
});
afterEach(() => {
  cleanup();
  definirHorloge();
  vi.restoreAllMocks();
});

function Espace(p: Omit<OptionsDocumentsModule, "module" | "structure"> & { record?: Valeurs }) {
  const d = useDocumentsModule({ module: module1, structure: structureParDefaut(), ...p });
  return (
    <div>
      <SelecteurOrientation valeur={d.orientationListe} typeDocument="liste" onChange={d.changerOrientationListe} />
      <button type="button" onClick={d.ouvrirEtat}>
        Aperçu
      </button>
      <button type="button" onClick={() => void d.ficheVierge()}>
        Fiche vierge
      </button>
      <button type="button" onClick={() => void d.exporterSelection()}>
        Exporter PDF sélection
      </button>
      {p.record && (
        <>
          <button type="button" onClick={() => d.ouvrirApercuFiche(p.record!)}>
            Aperçu fiche
          </button>
          <button type="button" onClick={() => void d.exporterPdfFiche(p.record!)}>
            Exporter PDF
          </button>
        </>
      )}
      {d.apercu}
    </div>
  );
}

describe("documents of the module workspace", () => {
  it("the statement preview covers the shown records and is rebuilt in the orientation chosen in the viewer", () => {
    const onMessage = vi.fn();
    render(<Espace affiches={records} selection={new Set()} cleAffichage="module1|0" onMessage={onMessage} />);
    fireEvent.click(screen.getByRole("button", { name: "Aperçu" }));
    const d = screen.getByRole("dialog", { name: `Aperçu A4 : État — ${module1.nom}` });
    // a statement opens in the remembered list orientation: landscape, nine columns
    expect(within(d).getAllByRole("columnheader")).toHaveLength(9);
    expect(within(d).getAllByRole("row")).toHaveLength(3);
    expect(within(d).getByText("2 500 FCFA")).toBeTruthy();
    fireEvent.click(within(within(d).getByRole("radiogroup", { name: "Orientation A4" })).getByRole("radio", { name: "Portrait" }));
    expect(within(d).getAllByRole("columnheader")).toHaveLength(6);
    expect(JSON.parse(localStorage.getItem(CLE_MEMOIRE_ORIENTATION)!)).toMatchObject({ liste: "portrait", derniere: "portrait" });
    // the workspace's own selector follows
    const selecteur = screen.getAllByRole("radiogroup", { name: "Orientation du document A4 (impression et PDF)" })[0];
    expect(within(selecteur).getByRole("radio", { name: "Portrait" }).getAttribute("aria-checked")).toBe("true");
    fireEvent.keyDown(d, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("the record sheet preview uses full labels; the sheet PDF is saved under its module, orientation and time", async () => {
    const onMessage = vi.fn();
    render(<Espace affiches={records} selection={new Set()} cleAffichage="a" onMessage={onMessage} record={records[1]} />);
    fireEvent.click(screen.getByRole("button", { name: "Aperçu fiche" }));
    const d = screen.getByRole("dialog", { name: "Aperçu A4 : Vaccination" });
    expect(within(d).getByText("Température après injection, réaction au point d'injection, paracétamol pédiatrique et nom du soignant")).toBeTruthy();
    expect(d.textContent).toContain("Réf. : VAC-2");
    fireEvent.click(screen.getByRole("button", { name: "Exporter PDF" }));
    await waitFor(() => expect(onMessage).toHaveBeenCalled(), { timeout: 50_000 });
    expect(telecharges).toEqual(["module1-portrait-1796126419006.pdf"]);
    expect(onMessage).toHaveBeenCalledWith("Fichier « module1-portrait-1796126419006.pdf » téléchargé. (Portrait (A4 vertical))");
  });

  it("the blank form follows the list orientation chosen in this view, and its own once the view changes", async () => {
    const onMessage = vi.fn();
    const props = { affiches: records, selection: new Set<string>(), onMessage };
    const { rerender } = render(<Espace {...props} cleAffichage="module1|0" />);
    fireEvent.click(screen.getByRole("radio", { name: "Portrait" }));
    fireEvent.click(screen.getByRole("button", { name: "Fiche vierge" }));
    await waitFor(() => expect(onMessage).toHaveBeenCalledTimes(1), { timeout: 50_000 });
    expect(telecharges).toEqual(["fiche-vierge-module1-portrait.pdf"]);
    expect(onMessage).toHaveBeenLastCalledWith("Fichier « fiche-vierge-module1-portrait.pdf » téléchargé. (Portrait (A4 vertical))");
    rerender(<Espace {...props} cleAffichage="module1|1" />);
    fireEvent.click(screen.getByRole("button", { name: "Fiche vierge" }));
    await waitFor(() => expect(onMessage).toHaveBeenCalledTimes(2), { timeout: 50_000 });
    expect(telecharges[1]).toBe("fiche-vierge-module1-landscape.pdf");
  });

  it("the selection export covers the selected shown records only", async () => {
    const onMessage = vi.fn();
    const { rerender } = render(<Espace affiches={records} selection={new Set(["r2", "cache"])} cleAffichage="a" onMessage={onMessage} />);
    fireEvent.click(screen.getByRole("button", { name: "Exporter PDF sélection" }));
    await waitFor(() => expect(onMessage).toHaveBeenCalledTimes(1), { timeout: 50_000 });
    expect(telecharges).toEqual(["module1-landscape-1796126419006.pdf"]);
    rerender(<Espace affiches={records} selection={new Set(["cache"])} cleAffichage="a" onMessage={onMessage} />);
    fireEvent.click(screen.getByRole("button", { name: "Exporter PDF sélection" }));
    await waitFor(() => expect(onMessage).toHaveBeenLastCalledWith(MESSAGE_SELECTION_CACHEE));
    expect(telecharges).toHaveLength(1);
  });
});
