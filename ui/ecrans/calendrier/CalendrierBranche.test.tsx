// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { definirHorloge } from "../../socle/commun/formats";
import { permissions, type Role } from "../../socle/registres/roles";
import { structureParDefaut, type Structure } from "../../socle/registres/structure";
import type { ContexteEcran } from "../../socle/shell/ecran";
import { optionsContacts } from "./calendrier";
import { CalendrierBranche } from "./CalendrierBranche";

const [BCG, PENTA1] = optionsContacts();

beforeEach(() => definirHorloge(() => new Date(2026, 6, 10, 12).getTime()));
afterEach(() => {
  definirHorloge();
  cleanup();
});

/** A collaborator's page: the snapshot's tables, no local store. */
function contexte(role: Role, structure: Partial<Structure>): ContexteEcran {
  return {
    role,
    permissions: permissions(role),
    estSecondaire: true,
    structure: { ...structureParDefaut(), ...structure },
    enregistrementsParModule: { module1: 2 },
    tablesExternes: {
      vaccinations_bebe: [
        { id: "a", nom_vaccin: BCG, date_injection: "13/05/2026", date_rappel: "13/05/2026", statut: "Administré & Validé", est_formation: false },
        { id: "b", nom_vaccin: PENTA1, date_injection: "01/07/2026", date_rappel: "01/07/2026", statut: "Administré & Validé", est_formation: true },
      ],
    },
    ouvrirEcran: vi.fn(),
    ouvrirNouveau: vi.fn(),
  } as unknown as ContexteEcran;
}

const etats = () => screen.getAllByRole("row").slice(1).map((r) => within(r).getAllByRole("cell")[2].querySelector(".calendrier-badge")?.textContent);

describe("the calendar screen on a collaborator's page", () => {
  it("reads the snapshot's records, training ones left out, and opens a prefilled dose form", () => {
    const c = contexte("operateur", { bebePrenom: "Léa", bebeNaissance: "12/05/2026" });
    render(<CalendrierBranche {...c} />);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Calendrier vaccinal — Léa");
    expect(etats()).toEqual(["Fait le 13/05/2026", "À faire", "À venir", "À venir", "À venir", "À venir"]);
    const ligne = screen.getByRole("row", { name: /Penta 1/ });
    fireEvent.click(within(ligne).getByRole("button", { name: "Enregistrer cette dose" }));
    expect(c.ouvrirNouveau).toHaveBeenCalledWith("module1", { nom_vaccin: PENTA1, date_injection: "10/07/2026", date_rappel: "21/07/2026" });
  });

  it("offers no dose to a reader", () => {
    render(<CalendrierBranche {...contexte("lecteur", { bebeNaissance: "12/05/2026" })} />);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Calendrier vaccinal");
    expect(screen.queryByRole("button", { name: "Enregistrer cette dose" })).toBeNull();
  });

  it("asks for the date of birth and leads to the profile form", () => {
    const c = contexte("operateur", {});
    render(<CalendrierBranche {...c} />);
    expect(screen.getByText("Renseignez la date de naissance de bébé pour calculer son calendrier.")).toBeTruthy();
    expect(screen.queryByRole("table")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Profil de bébé" }));
    expect(c.ouvrirEcran).toHaveBeenCalledWith("courbes");
  });
});
