// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CLE_JETON_WIFI } from "../../socle/commun/stockage";
import { DELAI_REPRISE_FLUX_MS } from "./evenements";
import { lireFile, mettreEnFile } from "./file-hors-ligne";
import { serveurFactice } from "./serveur-factice";
import { SourceFactice } from "./source-factice";
import { ClientWifi } from "./session";
import { useEtatClientWifi, useMinuteriesClientWifi } from "./useClientWifi";

const JETON = "j".repeat(64);

function session() {
  const s = serveurFactice({
    "GET /api/wifi/snapshot": () => ({ statut: 200, corps: { ok: true, compte: { id: "c", identifiant: "awa", nom_complet: "Awa", role: "operateur" }, tables: {} } }),
    "POST /api/wifi/mutate": () => "reseau",
    "POST /api/wifi/logout": () => ({ statut: 200, corps: { ok: true } }),
  });
  const client = new ClientWifi({ charger: s.charger, surConflits: () => undefined });
  return { s, client };
}

function monter(client: ClientWifi) {
  return renderHook(() => {
    const etat = useEtatClientWifi(client);
    useMinuteriesClientWifi(client, etat.jeton !== null && etat.compte !== null);
    return etat;
  });
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  sessionStorage.setItem(CLE_JETON_WIFI, JETON);
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("collaborator session timers", () => {
  it("refreshes every 4 s, or replays when changes wait", async () => {
    const { s, client } = session();
    await client.demarrer();
    monter(client);
    await vi.advanceTimersByTimeAsync(8100);
    expect(s.requetes.filter((r) => r.chemin === "/api/wifi/snapshot")).toHaveLength(3);
    mettreEnFile({ op_uuid: "q", type: "upsert", table: "vaccinations_bebe", record: { id: "r" } }, "c");
    await vi.advanceTimersByTimeAsync(4000);
    expect(s.requetes.at(-1)!.chemin).toBe("/api/wifi/mutate");
  });

  it("signs out after 5 minutes without a key or pointer press; the queue stays", async () => {
    const { s, client } = session();
    await client.demarrer();
    mettreEnFile({ op_uuid: "q", type: "upsert", table: "vaccinations_bebe", record: { id: "r" } }, "c");
    const { result } = monter(client);
    await vi.advanceTimersByTimeAsync(240_000);
    act(() => void window.dispatchEvent(new Event("keydown")));
    await vi.advanceTimersByTimeAsync(240_000);
    expect(result.current.jeton).toBe(JETON);
    await vi.advanceTimersByTimeAsync(75_000);
    expect(result.current).toMatchObject({ jeton: null, messageRejoindre: "Session Wi-Fi expirée après 5 minutes d'inactivité." });
    expect(s.requetes.at(-1)!.chemin).toBe("/api/wifi/logout");
    expect(lireFile()).toHaveLength(1);
    const avant = s.requetes.length;
    await vi.advanceTimersByTimeAsync(20_000);
    expect(s.requetes.length).toBe(avant);
  });

  it("signs out on return after 5 minutes in the background", async () => {
    const { client } = session();
    await client.demarrer();
    const { result } = monter(client);
    const visibilite = vi.spyOn(document, "visibilityState", "get");
    visibilite.mockReturnValue("hidden");
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    await vi.advanceTimersByTimeAsync(100_000);
    act(() => void window.dispatchEvent(new Event("pointerdown"))); // keeps the 5-minute idle check quiet
    await vi.advanceTimersByTimeAsync(200_000);
    expect(result.current.jeton).toBe(JETON);
    visibilite.mockReturnValue("visible");
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    await vi.advanceTimersByTimeAsync(0);
    expect(result.current.messageRejoindre).toBe("Session Wi-Fi fermée après 5 minutes d'inactivité.");
    expect(result.current.jeton).toBeNull();
  });

  it("reads the snapshot as soon as the stream announces a revision, and keeps its rounds when the stream fails", async () => {
    SourceFactice.ouvertes = [];
    vi.stubGlobal("EventSource", SourceFactice);
    try {
      const { s, client } = session();
      await client.demarrer();
      const { unmount } = monter(client);
      const lectures = () => s.requetes.filter((r) => r.chemin === "/api/wifi/snapshot").length;
      expect(SourceFactice.ouvertes).toHaveLength(1);
      expect(SourceFactice.ouvertes[0].url).toBe(`/api/wifi/evenements?jeton=${JETON}`);
      const avant = lectures();
      await vi.advanceTimersByTimeAsync(500);
      SourceFactice.ouvertes[0].emettre("revision", "12");
      await vi.advanceTimersByTimeAsync(10);
      expect(lectures()).toBe(avant + 1); // at once, not at the 4-second round

      // The stream is given up: the 4-second rounds carry on, and a new stream comes later.
      SourceFactice.ouvertes[0].abandonner();
      await vi.advanceTimersByTimeAsync(8000);
      expect(lectures()).toBe(avant + 3);
      await vi.advanceTimersByTimeAsync(DELAI_REPRISE_FLUX_MS);
      expect(SourceFactice.ouvertes).toHaveLength(2);
      unmount();
      expect(SourceFactice.ouvertes[1].fermee).toBe(true);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
