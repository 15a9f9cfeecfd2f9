// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { FicheEnregistrement } from "./FicheEnregistrement";

afterEach(() => cleanup());

describe("record sheet on screen", () => {
  it("shows decimal measurements in French notation, counts and amounts as before", () => {
    render(
      <FicheEnregistrement
        module={CATALOGUE[1]}
        devise="FCFA"
        record={{ id: "m-1", code_mesure: "CRO-1", poids_kg: 7.8, taille_cm: 1234.5, perimetre_cranien_cm: "", quantite: 2, prix_unitaire: 15000 }}
        peutEcrire
        peutSupprimer
        onModifier={() => {}}
        onSupprimer={() => {}}
      />,
    );
    const valeur = (dt: RegExp) => within(screen.getByText(dt).closest(".fiche-paire") as HTMLElement).getByRole("definition").textContent;
    expect(valeur(/^Poids/)).toBe("7,8");
    expect(valeur(/^Taille/)).toBe("1 234,5");
    expect(valeur(/^Tour tête/)).toBe("—");
    expect(valeur(/^Nb dents/)).toBe("2");
    expect(valeur(/^Frais bilan/)).toBe("15 000 FCFA");
  });
});
