// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import type { CSSProperties } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { TableEnregistrements, type AlignementCellules } from "./TableEnregistrements";

const module1 = CATALOGUE[0];
const lignes: Valeurs[] = ["a", "b", "c"].map((id) => ({ id, code_vaccin: `VAC-${id}`, centre_sante: `PMI ${id}`, statut: "Programmé — À venir" }));

afterEach(() => cleanup());

/** One cell ("b", centre_sante) carries 20 px of side padding, every other cell the table's own. */
function alignement(avecCellulesPropres: boolean): AlignementCellules {
  const propre = (id: string, cle: string) => id === "b" && cle === "centre_sante";
  return {
    mode: false,
    styleEntete: () => ({}),
    styleCellule: (id, cle): CSSProperties => (propre(id, cle) ? { padding: "4px 20px" } : {}),
    estCible: () => false,
    ciblerEntete: () => {},
    ciblerCellule: () => {},
    celluleAjustee: avecCellulesPropres ? propre : undefined,
  };
}

function largeurs(affiches: readonly Valeurs[], a?: AlignementCellules, module = module1, devise = "FCFA"): number[] {
  const { container, unmount } = render(
    <TableEnregistrements
      module={module}
      devise={devise}
      affiches={affiches}
      selection={new Set()}
      triColonne=""
      triSens="asc"
      peutEcrire
      onTri={() => {}}
      onBasculer={() => {}}
      onBasculerTout={() => {}}
      onOuvrir={() => {}}
      onModifier={() => {}}
      alignement={a}
    />,
  );
  const l = [...container.querySelectorAll("col")].map((c) => parseFloat((c as HTMLElement).style.width));
  unmount();
  return l;
}

describe("list column widths under the alignment tools", () => {
  const colonne = 1 + module1.colonnes.indexOf("centre_sante");
  const sans = largeurs(lignes);

  it.each([
    ["every cell resolved", false],
    ["cells without a setting of their own resolved once a column", true],
  ])("widens only the column of a shown cell with more padding (%s)", (_cas, propres) => {
    const avec = largeurs(lignes, alignement(propres));
    expect(avec[colonne] - sans[colonne]).toBe(2 * (20 - 8));
    expect(avec.filter((_, i) => i !== colonne)).toEqual(sans.filter((_, i) => i !== colonne));
    // The record with that cell filtered out: the column is back to its width.
    expect(largeurs(lignes.filter((e) => e.id !== "b"), alignement(propres))).toEqual(largeurs(lignes.filter((e) => e.id !== "b")));
  });
});

describe("list column widths under the alignment tools, no cell with a setting of its own", () => {
  it("widens a column by its own style, told by any of its cells", () => {
    const colonne = 1 + module1.colonnes.indexOf("centre_sante");
    const a: AlignementCellules = {
      ...alignement(true),
      styleCellule: (_id, cle): CSSProperties => (cle === "centre_sante" ? { padding: "4px 20px" } : {}),
      celluleAjustee: () => false,
      aucuneCelluleAjustee: true,
    };
    const sans = largeurs(lignes);
    const avec = largeurs(lignes, a);
    expect(avec[colonne] - sans[colonne]).toBe(2 * (20 - 8));
    expect(avec.filter((_, i) => i !== colonne)).toEqual(sans.filter((_, i) => i !== colonne));
  });
});

describe("key-fact column widths", () => {
  const budget = CATALOGUE.find((m) => m.id === "module5")!;
  const colonne = 1 + budget.colonnes.indexOf("montant");
  // The same record objects throughout: what was measured for one currency is not taken for another.
  const operations: Valeurs[] = [
    { id: "o1", numero_piece: "OP-1", montant: 1_234_567_890 },
    { id: "o2", numero_piece: "OP-2", montant: 5 },
  ];

  it("follow the currency and the shown records", () => {
    const fcfa = largeurs(operations, undefined, budget, "FCFA");
    const euros = largeurs(operations, undefined, budget, "€");
    expect(fcfa[colonne]).toBeGreaterThan(euros[colonne]);
    expect(largeurs(operations, undefined, budget, "FCFA")).toEqual(fcfa);
    // without the large amount the column narrows
    expect(largeurs(operations.slice(1), undefined, budget, "FCFA")[colonne]).toBeLessThan(fcfa[colonne]);
  });
});
