// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ecrireEnregistrement, lireLigne, supprimerBase } from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import type { ChoixConflit, Conflit } from "./fusion";
import { ModaleConflitsSync } from "./ModaleConflitsSync";
import { resoudreConflitLocal } from "./paquet";

const VAC = "vaccinations_bebe";

function conflit(id: string, source: Conflit["source"] = "paquet", vl = 2, vd = 2): Conflit {
  return {
    table: VAC,
    id,
    source,
    local: { id, nom_vaccin: "BCG", numero_lot: "L1", op_uuid: "a", version_enregistrement: vl, modifie_le: "x" },
    distant: { id, nom_vaccin: "BCG", numero_lot: "L2", op_uuid: "b", version_enregistrement: vd, modifie_le: "y", remarque: "nouveau" },
  };
}

/** The shell's part: the pending list, the head dropped after each settled choice. */
function Banc({ initiaux, appliquer }: { initiaux: Conflit[]; appliquer: (c: Conflit, choix: ChoixConflit) => Promise<void> }) {
  const [conflits, setConflits] = useState(initiaux);
  return (
    <ModaleConflitsSync
      conflits={conflits}
      onResoudre={async (c, choix) => {
        await appliquer(c, choix);
        setConflits((l) => l.slice(1));
      }}
      onFermer={() => setConflits([])}
    />
  );
}

beforeEach(async () => {
  await supprimerBase();
  let ms = Date.UTC(2026, 10, 18, 9, 30, 0);
  definirHorloge(() => (ms += 5));
});
afterEach(() => {
  cleanup();
  definirHorloge();
});

describe("conflict dialogue", () => {
  it("shows the first conflict field by field, differing rows highlighted", () => {
    render(<Banc initiaux={[conflit("abcdefghijklmnop", "wifi", 3, 4), conflit("r2")]} appliquer={async () => undefined} />);
    const dialogue = screen.getByRole("dialog", { name: "Résolution de conflit de synchronisation" });
    expect(within(dialogue).getByRole("heading").textContent).toBe("Conflit de synchronisation (2 restants)");
    expect(dialogue.textContent).toContain("Fiche abcdefghijkl · ");
    expect(within(dialogue).getByText("Conflit Wi-Fi (HTTP 409)")).toBeTruthy();
    const table = within(dialogue).getByRole("table");
    expect(table.querySelector("thead")).not.toBeNull();
    expect(within(table).getAllByRole("columnheader").map((c) => c.textContent)).toEqual([
      "Champ",
      "Ma version locale (v3)",
      "Version distante / Maître (v4)",
    ]);
    const lignes = within(table).getAllByRole("row").slice(1);
    expect(lignes.map((r) => within(r).getAllByRole("cell").map((c) => c.textContent))).toEqual([
      ["Vaccin (Calendrier PEV)", "BCG", "BCG"],
      ["N° lot / Âge bébé", "L1", "L2"],
      ["remarque", "—", "nouveau"],
    ]);
    expect(lignes.map((r) => r.style.background)).toEqual(["", "rgba(217, 119, 6, 0.12)", "rgba(217, 119, 6, 0.12)"]);
    expect(lignes[1].style.fontWeight).toBe("700");
  });

  it("each choice stores the specified record, one conflict after the other", async () => {
    await ecrireEnregistrement(VAC, { id: "r1", nom_vaccin: "BCG", numero_lot: "L1" }, "awa");
    await ecrireEnregistrement(VAC, { id: "r2", nom_vaccin: "BCG", numero_lot: "L1" }, "awa");
    render(<Banc initiaux={[conflit("r1"), conflit("r2", "paquet", 5, 2)]} appliquer={async (c, choix) => void (await resoudreConflitLocal(c, choix, "awa"))} />);

    fireEvent.click(screen.getByRole("button", { name: "Garder ma version locale" }));
    await waitFor(() => expect(screen.getByRole("heading").textContent).toBe("Conflit de synchronisation (1 restant)"));
    expect(await lireLigne(VAC, "r1")).toMatchObject({ numero_lot: "L1", version_enregistrement: 3 });
    expect((await lireLigne(VAC, "r1"))!.remarque).toBeUndefined();

    fireEvent.click(screen.getByRole("button", { name: "Prendre la version distante" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(await lireLigne(VAC, "r2")).toMatchObject({ numero_lot: "L2", remarque: "nouveau", version_enregistrement: 6 });
  });

  it("disables both choices while one is applied, and keeps the conflict when it fails", async () => {
    let finir: (erreur?: Error) => void = () => undefined;
    const appliquer = () => new Promise<void>((ok, ko) => (finir = (e) => (e ? ko(e) : ok())));
    render(<Banc initiaux={[conflit("r1")]} appliquer={appliquer} />);
    const local = screen.getByRole("button", { name: "Garder ma version locale" }) as HTMLButtonElement;
    const distant = screen.getByRole("button", { name: "Prendre la version distante" }) as HTMLButtonElement;
    fireEvent.click(local);
    expect(local.disabled && distant.disabled).toBe(true);
    fireEvent.click(distant);
    await act(async () => finir(new Error("base verrouillée")));
    expect(screen.getByRole("alert").textContent).toBe("Impossible d'appliquer ce choix : base verrouillée");
    expect(local.disabled || distant.disabled).toBe(false);
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("'Reporter' drops every pending conflict", () => {
    render(<Banc initiaux={[conflit("a"), conflit("b"), conflit("c")]} appliquer={async () => undefined} />);
    expect(screen.getByText("Conflit paquet local (.json)")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reporter" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
