// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { dateDuJour, definirHorloge } from "../commun/formats";
import { FournisseurRetour } from "../commun/retour";
import { ChampDate } from "./ChampDate";

afterEach(() => {
  cleanup();
  definirHorloge();
});

function Banc({ initiale, onChange }: { initiale: string; onChange: (t: string) => void }) {
  const [valeur, setValeur] = useState(initiale);
  return (
    <FournisseurRetour>
      <ChampDate
        id="date_rappel"
        libelle="Prochain rappel"
        valeur={valeur}
        obligatoire
        onChange={(t) => {
          setValeur(t);
          onChange(t);
        }}
      />
    </FournisseurRetour>
  );
}

const boite = () => screen.getByLabelText("Prochain rappel *") as HTMLInputElement;
const ouvrirCalendrier = () => fireEvent.click(screen.getByRole("button", { name: "Ouvrir le calendrier pour Prochain rappel" }));
const calendrier = () => screen.queryByRole("dialog");

describe("date entry", () => {
  it("masks typing and shows the partial, full and leaving checks", () => {
    const vu: string[] = [];
    render(<Banc initiale="" onChange={(t) => vu.push(t)} />);
    for (const saisie of ["1", "12", "1205", "12052026"]) fireEvent.change(boite(), { target: { value: saisie } });
    expect(vu).toEqual(["1", "12", "12/05", "12/05/2026"]);
    fireEvent.change(boite(), { target: { value: "2027-02-29" } });
    expect(boite().value).toBe("29/02/2027");
    expect(screen.getByRole("alert").textContent).toBe("La date 29/02/2027 n'existe pas dans le calendrier.");
    fireEvent.change(boite(), { target: { value: "00" } });
    expect(screen.getByRole("alert").textContent).toBe("Le jour doit être compris entre 01 et 31.");
    fireEvent.change(boite(), { target: { value: "1205" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.blur(boite());
    expect(screen.getByRole("alert").textContent).toBe("Format attendu : JJ/MM/AAAA (ex. 20/11/2026).");
    fireEvent.change(boite(), { target: { value: "" } });
    fireEvent.blur(boite());
    expect(screen.getByRole("alert").textContent).toBe("La date est obligatoire (format JJ/MM/AAAA).");
  });

  it("opens the calendar on the field's month, Monday first, and sets a chosen day", () => {
    const onChange = vi.fn();
    render(<Banc initiale="12/05/2026" onChange={onChange} />);
    ouvrirCalendrier();
    const c = within(calendrier()!);
    expect((c.getByRole("combobox", { name: "Mois" }) as HTMLSelectElement).value).toBe("5");
    expect((c.getByRole("combobox", { name: "Année" }) as HTMLSelectElement).value).toBe("2026");
    const annees = [...(c.getByRole("combobox", { name: "Année" }) as HTMLSelectElement).options].map((o) => o.value);
    expect([annees[0], annees[annees.length - 1]]).toEqual(["1920", "2050"]);
    expect(c.getAllByRole("columnheader").map((h) => h.textContent)).toEqual(["Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"]);
    // 1 May 2026 is a Friday: four empty cells before it.
    expect(calendrier()!.querySelectorAll(".calendrier-vide")).toHaveLength(4);
    expect(c.getByRole("button", { name: "12", pressed: true })).toBeTruthy();

    fireEvent.click(c.getByRole("button", { name: "-10a" }));
    fireEvent.click(c.getByRole("button", { name: "-10a" }));
    expect((c.getByRole("combobox", { name: "Année" }) as HTMLSelectElement).value).toBe("2006");
    fireEvent.change(c.getByRole("combobox", { name: "Mois" }), { target: { value: "2" } });
    fireEvent.click(c.getByRole("button", { name: "28" }));
    expect(onChange).toHaveBeenLastCalledWith("28/02/2006");
    expect(calendrier()).toBeNull();
  });

  it("closes on Escape, on a press outside, on the back event and with Fermer; Aujourd'hui sets today", () => {
    definirHorloge(() => new Date(2026, 10, 18, 9, 0).getTime());
    const onChange = vi.fn();
    render(
      <div>
        <Banc initiale="" onChange={onChange} />
        <p>dehors</p>
      </div>,
    );
    const echap = vi.fn();
    window.addEventListener("keydown", echap);
    ouvrirCalendrier();
    expect((within(calendrier()!).getByRole("combobox", { name: "Mois" }) as HTMLSelectElement).value).toBe("11");
    fireEvent.keyDown(boite(), { key: "Escape" });
    expect(calendrier()).toBeNull();
    expect(echap).not.toHaveBeenCalled();
    window.removeEventListener("keydown", echap);

    ouvrirCalendrier();
    fireEvent.mouseDown(within(calendrier()!).getByRole("combobox", { name: "Mois" }));
    expect(calendrier()).not.toBeNull();
    fireEvent.mouseDown(screen.getByText("dehors"));
    expect(calendrier()).toBeNull();

    ouvrirCalendrier();
    fireEvent(window, new Event("kalixo-back"));
    expect(calendrier()).toBeNull();

    ouvrirCalendrier();
    fireEvent.click(screen.getByRole("button", { name: "Fermer" }));
    expect(calendrier()).toBeNull();

    ouvrirCalendrier();
    fireEvent.click(screen.getByRole("button", { name: "Aujourd'hui" }));
    expect(onChange).toHaveBeenLastCalledWith(dateDuJour());
    expect(dateDuJour()).toBe("18/11/2026");
    expect(calendrier()).toBeNull();
  });

  it("selects the day, month or year under the caret on a double click", () => {
    render(<Banc initiale="12/05/2026" onChange={() => undefined} />);
    for (const [curseur, attendu] of [
      [1, [0, 2]],
      [4, [3, 5]],
      [8, [6, 10]],
    ] as const) {
      boite().setSelectionRange(curseur, curseur);
      fireEvent.doubleClick(boite());
      expect([boite().selectionStart, boite().selectionEnd]).toEqual(attendu);
    }
  });
});
