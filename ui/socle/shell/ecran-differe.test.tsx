// @vitest-environment jsdom
// Screens loaded on demand: the busy area while the code comes, one fetch shared by the drawing and
// the preload, a failed fetch that offers a new try, and the preload after the first frame.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ContexteEcran, EntreeEcran } from "./ecran";
import { ecranDiffere, prechargerEcrans } from "./ecran-differe";
import { ZoneEcran } from "./ZoneEcran";

afterEach(() => cleanup());

const CONTEXTE = { compte: { identifiant: "awa" } } as unknown as ContexteEcran;

function EcranEssai(c: ContexteEcran) {
  return <h1>Écran de {c.compte.identifiant}</h1>;
}

/** A loader whose fetches the test settles one by one. */
function chargeurManuel() {
  const attentes: { resoudre: () => void; rejeter: (e: Error) => void }[] = [];
  const charger = vi.fn(
    () =>
      new Promise<typeof EcranEssai>((resoudre, rejeter) => {
        attentes.push({ resoudre: () => resoudre(EcranEssai), rejeter });
      }),
  );
  return { charger, attentes };
}

describe("ecranDiffere in the screen area", () => {
  it("shows a busy area until the code is there, with one fetch for the preload and the drawing", async () => {
    const { charger, attentes } = chargeurManuel();
    const { Composant, precharger } = ecranDiffere(charger);
    const prechargement = precharger!();
    render(
      <ZoneEcran>
        <Composant {...CONTEXTE} />
      </ZoneEcran>,
    );
    const attente = screen.getByRole("status");
    expect(attente.getAttribute("aria-busy")).toBe("true");
    expect(attente.textContent).toContain("Chargement de l'écran");
    attentes[0].resoudre();
    await prechargement;
    expect(await screen.findByRole("heading", { name: "Écran de awa" })).toBeTruthy();
    expect(screen.queryByRole("status")).toBeNull();
    expect(charger).toHaveBeenCalledTimes(1);
  });

  it("says when the code cannot be fetched and fetches again on a new try", async () => {
    const { charger, attentes } = chargeurManuel();
    const { Composant } = ecranDiffere(charger);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(
      <ZoneEcran>
        <Composant {...CONTEXTE} />
      </ZoneEcran>,
    );
    await waitFor(() => expect(attentes).toHaveLength(1));
    attentes[0].rejeter(new Error("Failed to fetch dynamically imported module"));
    const alerte = await screen.findByRole("alert");
    expect(alerte.textContent).toContain("Cet écran n'a pas pu être chargé");
    // No silent fetch loop behind the message: the next fetch waits for the user.
    await new Promise((r) => setTimeout(r, 100));
    expect(attentes).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Réessayer" }));
    await waitFor(() => expect(attentes).toHaveLength(2));
    expect(screen.getByRole("status")).toBeTruthy();
    attentes[1].resoudre();
    expect(await screen.findByRole("heading", { name: "Écran de awa" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a failed preload is forgotten: the drawing fetches again and succeeds", async () => {
    const { charger, attentes } = chargeurManuel();
    const { Composant, precharger } = ecranDiffere(charger);
    const prechargement = precharger!();
    attentes[0].rejeter(new Error("hors ligne"));
    await expect(prechargement).rejects.toThrow("hors ligne");
    render(
      <ZoneEcran>
        <Composant {...CONTEXTE} />
      </ZoneEcran>,
    );
    await waitFor(() => expect(attentes).toHaveLength(2));
    attentes[1].resoudre();
    expect(await screen.findByRole("heading", { name: "Écran de awa" })).toBeTruthy();
  });
});

describe("prechargerEcrans", () => {
  const entree = (precharger?: () => Promise<void>) => ({ ecran: "x", precharger }) as unknown as EntreeEcran;

  it("fetches every deferred screen after the first frame, a failure included, none before", async () => {
    const a = vi.fn(() => Promise.resolve());
    const b = vi.fn(() => Promise.reject(new Error("hors ligne")));
    prechargerEcrans([entree(a), entree(), entree(b)]);
    expect(a).not.toHaveBeenCalled();
    await waitFor(() => {
      expect(a).toHaveBeenCalledTimes(1);
      expect(b).toHaveBeenCalledTimes(1);
    });
  });

  it("fetches nothing once cancelled (the page went away first)", async () => {
    const a = vi.fn(() => Promise.resolve());
    prechargerEcrans([entree(a)])();
    await new Promise((r) => setTimeout(r, 800));
    expect(a).not.toHaveBeenCalled();
  });
});
