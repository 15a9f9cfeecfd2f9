// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { CLE_DISPOSITIONS } from "../modele/disposition";
import { BarreAlignement, NOM_BARRE_ALIGNEMENT } from "./BarreAlignement";
import { SelecteurOrientation } from "./SelecteurOrientation";
import { CLASSE_CELLULE_CIBLE, useAlignementTableau } from "./useAlignementTableau";

const module1 = CATALOGUE[0];

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

describe("orientation selector", () => {
  it("full form: label, the pair with its state, the recommendation of the type", () => {
    const onChange = vi.fn();
    render(<SelecteurOrientation valeur="portrait" typeDocument="liste" onChange={onChange} />);
    const groupe = screen.getByRole("radiogroup", { name: "Orientation du document A4 (impression et PDF)" });
    expect(groupe.textContent).toBe("Orientation :PortraitPaysage(Recommandé : Paysage)");
    expect(within(groupe).getByRole("radio", { name: "Portrait" }).getAttribute("aria-checked")).toBe("true");
    expect(within(groupe).getByRole("radio", { name: "Paysage" }).getAttribute("aria-checked")).toBe("false");
    fireEvent.click(within(groupe).getByRole("radio", { name: "Portrait" }));
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(within(groupe).getByRole("radio", { name: "Paysage" }));
    expect(onChange).toHaveBeenCalledWith("landscape");
    fireEvent.keyDown(within(groupe).getByRole("radio", { name: "Portrait" }), { key: "ArrowRight" });
    expect(onChange).toHaveBeenLastCalledWith("landscape");
  });

  it("compact form has no recommendation; the viewer's bare pair has its own name and no label", () => {
    const { rerender } = render(<SelecteurOrientation forme="compacte" valeur="landscape" typeDocument="fiche" onChange={() => {}} />);
    expect(screen.getByRole("radiogroup").textContent).toBe("Orientation :PortraitPaysage");
    rerender(<SelecteurOrientation forme="nue" valeur="landscape" typeDocument="fiche" onChange={() => {}} />);
    expect(screen.getByRole("radiogroup", { name: "Orientation A4" }).textContent).toBe("PortraitPaysage");
  });
});

/** A miniature list with the alignment tools, as the workspace wires them. */
function Liste({ affiches }: { affiches: Valeurs[] }) {
  const colonnes = module1.colonnes.slice(0, 6);
  const a = useAlignementTableau(module1, affiches, colonnes);
  return (
    <>
      <button type="button" onClick={a.basculerMode}>
        {a.libelleBouton}
      </button>
      {a.mode && <BarreAlignement {...a.barre} />}
      <table>
        <thead>
          <tr>
            {colonnes.map((cle) => (
              <th key={cle} style={a.styleEntete(cle)} onDoubleClick={() => a.ciblerEntete(cle)}>
                {cle}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {affiches.map((e) => (
            <tr key={String(e.id)}>
              {colonnes.map((cle) => (
                <td
                  key={cle}
                  data-cellule={`${String(e.id)}/${cle}`}
                  className={a.estCible(String(e.id), cle) ? CLASSE_CELLULE_CIBLE : undefined}
                  style={a.styleCellule(String(e.id), cle)}
                  onClick={() => a.mode && a.ciblerCellule(String(e.id), cle)}
                >
                  {String(e[cle] ?? "")}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </>
  );
}

function Trieuse() {
  const [sens, setSens] = useState(1);
  const lignes = [
    { id: "r-a", code_vaccin: "VAC-A" },
    { id: "r-b", code_vaccin: "VAC-B" },
  ];
  return (
    <>
      <button type="button" onClick={() => setSens(-sens)}>
        Trier
      </button>
      <Liste affiches={sens > 0 ? lignes : [...lignes].reverse()} />
    </>
  );
}

const cellule = (id: string, cle: string) => document.querySelector<HTMLElement>(`[data-cellule="${id}/${cle}"]`)!;
const barre = () => screen.getByRole("toolbar", { name: NOM_BARRE_ALIGNEMENT });
const groupe = (nom: string) => within(barre()).getByRole("group", { name: nom });

describe("alignment tools", () => {
  it("targets the first shown cell, stores a cell choice that follows its record after re-sorting, and counts it", () => {
    render(<Trieuse />);
    expect(cellule("r-b", "date_injection").style.textAlign).toBe("center");
    expect(cellule("r-b", "code_vaccin").style.padding).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "Alignement" }));
    expect(barre().textContent).toContain("Ligne 1 · Code dose");
    expect(cellule("r-a", "code_vaccin").className).toBe(CLASSE_CELLULE_CIBLE);
    expect(within(groupe("Portée")).getByRole("button", { name: "Cellule" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(groupe("Horizontal")).getByRole("button", { name: "Centré" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(groupe("Vertical")).getByRole("button", { name: "Milieu" }).getAttribute("aria-pressed")).toBe("true");
    // another cell, then right-aligned and compact
    fireEvent.click(cellule("r-b", "nom_vaccin"));
    expect(barre().textContent).toContain("Ligne 2 · Vaccin (Calendrier PEV)");
    fireEvent.click(within(groupe("Horizontal")).getByRole("button", { name: "Droite" }));
    fireEvent.click(within(groupe("Marges")).getByRole("button", { name: "Compact" }));
    expect(cellule("r-b", "nom_vaccin").style.textAlign).toBe("right");
    expect(cellule("r-b", "nom_vaccin").style.padding).toBe("6px 9px");
    expect(cellule("r-a", "nom_vaccin").style.textAlign).toBe("left");
    expect(screen.getByRole("button", { name: "Alignement (1)" })).toBeTruthy();
    expect(JSON.parse(localStorage.getItem(CLE_DISPOSITIONS)!).module1.cellules).toEqual({ "r-b::nom_vaccin": { h: "right", pad: "compact" } });
    // re-sorting: the setting stays with record r-b, now the first row
    fireEvent.click(screen.getByRole("button", { name: "Trier" }));
    expect(barre().textContent).toContain("Ligne 1 · Vaccin (Calendrier PEV)");
    expect(cellule("r-b", "nom_vaccin").style.textAlign).toBe("right");
    expect(cellule("r-a", "nom_vaccin").style.textAlign).toBe("left");
  });

  it("a header targets its column; a column choice styles the header and every cell", () => {
    render(<Trieuse />);
    fireEvent.doubleClick(screen.getByRole("columnheader", { name: "centre_sante" }));
    expect(barre().textContent).toContain("En-tête · PMI / Clinique / Hôpital");
    expect(within(groupe("Portée")).getByRole("button", { name: "Colonne" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(within(groupe("Vertical")).getByRole("button", { name: "Bas" }));
    fireEvent.click(within(groupe("Horizontal")).getByRole("button", { name: "Centré" }));
    expect(screen.getByRole("columnheader", { name: "centre_sante" }).style.verticalAlign).toBe("bottom");
    expect(cellule("r-a", "centre_sante").style.textAlign).toBe("center");
    expect(cellule("r-b", "centre_sante").style.verticalAlign).toBe("bottom");
    expect(screen.getByRole("button", { name: "Alignement (1)" })).toBeTruthy();
  });

  it("without a target: alignments disabled, a padding sets the module density; reset restores everything", () => {
    const { rerender } = render(<Liste affiches={[]} />);
    fireEvent.click(screen.getByRole("button", { name: "Alignement" }));
    expect(barre().textContent).toContain("Cliquez sur une cellule du tableau");
    expect((within(groupe("Horizontal")).getByRole("button", { name: "Gauche" }) as HTMLButtonElement).disabled).toBe(true);
    expect((within(groupe("Vertical")).getByRole("button", { name: "Haut" }) as HTMLButtonElement).disabled).toBe(true);
    expect(within(groupe("Marges")).getByRole("button", { name: "Normal" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(within(groupe("Marges")).getByRole("button", { name: "Confort" }));
    expect(within(groupe("Marges")).getByRole("button", { name: "Confort" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "Alignement (1)" })).toBeTruthy();
    rerender(<Liste affiches={[{ id: "x", code_vaccin: "VAC" }]} />);
    expect(cellule("x", "code_vaccin").style.padding).toBe("14px 16px");
    fireEvent.click(within(barre()).getByRole("button", { name: "Réinitialiser" }));
    expect(screen.getByRole("button", { name: "Alignement" })).toBeTruthy();
    expect(cellule("x", "code_vaccin").style.padding).toBe("");
    // switching off then on again
    act(() => fireEvent.click(screen.getByRole("button", { name: "Alignement" })));
    expect(screen.queryByRole("toolbar")).toBeNull();
  });
});
