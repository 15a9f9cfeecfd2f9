// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { structureParDefaut } from "../../socle/registres/structure";
import { CarteAVenir, LigneProfilBebe } from "./CarteAVenir";

afterEach(cleanup);

describe("home card and line", () => {
  it("lists due boosters and visits as buttons that open their record", () => {
    const onOuvrir = vi.fn();
    render(
      <CarteAVenir
        aujourdhui="13/12/2026"
        vaccinations={[
          { id: "v1", code_vaccin: "VAC-2026-0001", date_injection: "01/10/2026", date_rappel: "01/12/2026", nom_vaccin: "Penta 2 + Polio 2 + PCV13 + Rota (10 sem.)" },
          { id: "v2", code_vaccin: "VAC-2026-0002", date_injection: "01/10/2026", date_rappel: "01/03/2027", nom_vaccin: "Penta 3 + Polio 3 + VPI (14 sem.)" },
        ]}
        visites={[{ id: "r1", code_rdv: "RDV-NDR-002", date_rdv: "15/12/2026", statut: "Rendez-vous confirmé", nom_praticien: "PMI Poto-Poto" }]}
        onOuvrir={onOuvrir}
      />,
    );
    const carte = screen.getByRole("region", { name: "À venir" });
    const boutons = within(carte).getAllByRole("button");
    expect(boutons.map((b) => b.textContent)).toEqual([
      "VAC-2026-0001 01/12/2026 Rappel · Penta 2 + Polio 2 + PCV13 + Rota (10 sem.) en retard",
      "RDV-NDR-002 15/12/2026 Rendez-vous · PMI Poto-Poto",
    ]);
    fireEvent.click(within(carte).getByRole("button", { name: /VAC-2026-0001 01\/12\/2026/ }));
    expect(onOuvrir).toHaveBeenCalledWith("module1", "v1");
    fireEvent.click(within(carte).getByRole("button", { name: /RDV-NDR-002 15\/12\/2026/ }));
    expect(onOuvrir).toHaveBeenLastCalledWith("module4", "r1");
  });

  it("shows the calendar's contacts instead of the boosters, each opening the calendar", () => {
    const onOuvrir = vi.fn();
    const onOuvrirCalendrier = vi.fn();
    render(
      <CarteAVenir
        aujourdhui="13/12/2026"
        vaccinations={[{ id: "v1", code_vaccin: "VAC-2026-0001", date_injection: "01/10/2026", date_rappel: "01/12/2026", nom_vaccin: "Penta 2 + Polio 2 + PCV13 + Rota (10 sem.)" }]}
        visites={[]}
        contacts={[{ moduleId: "module1", id: "calendrier-3", code: "", date: "20/11/2026", libelle: "Penta 3 + Polio 3 + VPI (14 sem.)", enRetard: true, calendrier: true }]}
        onOuvrir={onOuvrir}
        onOuvrirCalendrier={onOuvrirCalendrier}
      />,
    );
    const carte = screen.getByRole("region", { name: "À venir" });
    expect(within(carte).getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Calendrier PEV",
      "20/11/2026 Vaccin PEV · Penta 3 + Polio 3 + VPI (14 sem.) en retard",
    ]);
    fireEvent.click(within(carte).getByRole("button", { name: /Penta 3/ }));
    fireEvent.click(within(carte).getByRole("button", { name: "Calendrier PEV" }));
    expect(onOuvrirCalendrier).toHaveBeenCalledTimes(2);
    expect(onOuvrir).not.toHaveBeenCalled();
  });

  it("says so when nothing is due", () => {
    render(<CarteAVenir aujourdhui="13/12/2026" vaccinations={[]} visites={[]} onOuvrir={vi.fn()} />);
    expect(within(screen.getByRole("region", { name: "À venir" })).queryByRole("button")).toBeNull();
    expect(screen.getByText("Aucun rappel de vaccin ni rendez-vous confirmé dans les prochains jours.")).toBeTruthy();
  });

  it("shows the baby's line once the name and the date of birth are set", () => {
    const { container, rerender } = render(<LigneProfilBebe structure={structureParDefaut()} aujourdhui="13/12/2026" />);
    expect(container.textContent).toBe("");
    rerender(<LigneProfilBebe structure={{ ...structureParDefaut(), bebePrenom: "Léa", bebeNaissance: "12/05/2026" }} aujourdhui="13/12/2026" />);
    expect(container.textContent).toBe("Léa · 7 mois");
  });
});
