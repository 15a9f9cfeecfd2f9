// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { EcranJournal, horodatageAffiche } from "./EcranJournal";
import { base, supprimerBase } from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import { ajouterJournal } from "../../socle/donnees/journal";

beforeEach(async () => {
  await supprimerBase();
  let ms = Date.UTC(2026, 10, 18, 9, 30, 0);
  definirHorloge(() => (ms += 1000));
});
afterEach(() => {
  cleanup();
  definirHorloge();
});

async function lignesAffichees() {
  const table = await screen.findByRole("table");
  await waitFor(() => expect(table.getAttribute("aria-busy")).toBe("false"));
  return within(table)
    .getAllByRole("row")
    .map((r) => within(r).queryAllByRole("cell").map((c) => c.textContent));
}

describe("journal screen", () => {
  it("shows the 80 latest entries newest first with their five columns", async () => {
    for (let i = 1; i <= 85; i++) await ajouterJournal("awa", "CREATION", `vaccinations_bebe:r${i}`, "version=1");
    const premiere = await base().journal.orderBy("horodatage").last();
    render(<EcranJournal />);
    expect(screen.getByRole("heading", { name: "Journal d'audit chaîné (SHA-256)" })).toBeTruthy();
    const lignes = await lignesAffichees();
    expect(lignes[0]).toEqual([]); // header row
    expect(screen.getAllByRole("columnheader").map((c) => c.textContent)).toEqual([
      "Horodatage (heure locale)", "Utilisateur", "Action", "Cible", "Empreinte",
    ]);
    expect(lignes.length - 1).toBe(80);
    expect(lignes[1]).toEqual([horodatageAffiche("2026-11-18T09:31:25.000Z"), "awa", "CREATION", "vaccinations_bebe:r85", premiere!.hash_courant.slice(0, 12)]);
    expect(lignes[80][3]).toBe("vaccinations_bebe:r6");
  });

  it("reports an intact chain and a broken one without reloading the table", async () => {
    const e = await ajouterJournal("awa", "INITIALISATION", "appareil_maitre", "Mon Entreprise");
    render(<EcranJournal />);
    await lignesAffichees();
    fireEvent.click(screen.getByRole("button", { name: "Vérifier l'intégrité SHA-256" }));
    expect((await screen.findByRole("status")).textContent).toContain("Chaîne SHA-256 intacte (1 entrées).");

    await base().journal.update(e.id, { details: "Autre" });
    await ajouterJournal("awa", "MAJ_PARAMETRES", "structure", "Autre");
    fireEvent.click(screen.getByRole("button", { name: "Vérifier l'intégrité SHA-256" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toContain("Anomalie détectée à l'index 0."));
    expect((await lignesAffichees()).length - 1).toBe(1);

    fireEvent.click(screen.getByRole("button", { name: "Fermer le message" }));
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each<[string, string, string, string]>([
    ["UTC", "UTC", "2026-11-18T09:30:00.000Z", "2026-11-18 09:30:00"],
    ["an hour east of UTC", "Africa/Kinshasa", "2026-11-18T09:30:00.000Z", "2026-11-18 10:30:00"],
    ["across midnight west of UTC", "America/Sao_Paulo", "2026-11-18T01:05:09.000Z", "2026-11-17 22:05:09"],
    ["a text that is no time", "Africa/Kinshasa", "pas une dateTxxxxxxxxxxxxx", "pas une date xxxxxx"],
  ])("shows the time stamps in local time (%s)", (_cas, zone, stocke, affiche) => {
    const avant = process.env.TZ;
    process.env.TZ = zone;
    try {
      expect(horodatageAffiche(stocke)).toBe(affiche);
    } finally {
      if (avant === undefined) delete process.env.TZ;
      else process.env.TZ = avant;
    }
  });
});
