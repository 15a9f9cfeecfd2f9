import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CHEMIN_EVENEMENTS, DELAI_REPRISE_FLUX_MS, suivreEvenements } from "./evenements";
import { SourceFactice } from "./source-factice";

const ouvrir = (url: string) => new SourceFactice(url);

beforeEach(() => {
  SourceFactice.ouvertes = [];
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("following the server's event stream", () => {
  it("reads the snapshot on each new revision, one read at a time", async () => {
    let lectures = 0;
    let enCours = 0;
    let max = 0;
    const rafraichir = async () => {
      enCours++;
      max = Math.max(max, enCours);
      await new Promise((ok) => setTimeout(ok, 100));
      enCours--;
      lectures++;
    };
    const arreter = suivreEvenements({ jeton: "a b", ouvrir, rafraichir });
    const [src] = SourceFactice.ouvertes;
    expect(src.url).toBe(`${CHEMIN_EVENEMENTS}?jeton=a%20b`);

    src.emettre("revision", "7");
    await vi.advanceTimersByTimeAsync(150);
    expect(lectures).toBe(1);
    src.emettre("revision", "7"); // the same revision again: nothing to read
    await vi.advanceTimersByTimeAsync(150);
    expect(lectures).toBe(1);
    src.emettre("revision", "8");
    await vi.advanceTimersByTimeAsync(10);
    src.emettre("revision", "9");
    src.emettre("revision", "10");
    await vi.advanceTimersByTimeAsync(500);
    expect(lectures).toBe(3); // 8, then one more for 9 and 10
    expect(max).toBe(1);

    arreter();
    expect(src.fermee).toBe(true);
  });

  it("reads once more when the server ends the session, so that the refusal ends it here", async () => {
    const rafraichir = vi.fn(async () => undefined);
    suivreEvenements({ jeton: "j", ouvrir, rafraichir });
    const [src] = SourceFactice.ouvertes;
    src.emettre("fin", JSON.stringify({ erreur: "Session révoquée par le Propriétaire.", ok: false }));
    await vi.advanceTimersByTimeAsync(0);
    expect(rafraichir).toHaveBeenCalledTimes(1);
    expect(src.fermee).toBe(true);
    await vi.advanceTimersByTimeAsync(DELAI_REPRISE_FLUX_MS * 2);
    expect(SourceFactice.ouvertes).toHaveLength(1);
  });

  it("opens another stream some time after the browser gave one up, not while it retries", async () => {
    const arreter = suivreEvenements({ jeton: "j", ouvrir, rafraichir: async () => undefined });
    SourceFactice.ouvertes[0].couper();
    await vi.advanceTimersByTimeAsync(DELAI_REPRISE_FLUX_MS * 2);
    expect(SourceFactice.ouvertes).toHaveLength(1);
    SourceFactice.ouvertes[0].abandonner();
    await vi.advanceTimersByTimeAsync(DELAI_REPRISE_FLUX_MS - 1);
    expect(SourceFactice.ouvertes).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(SourceFactice.ouvertes).toHaveLength(2);
    arreter();
    SourceFactice.ouvertes[1].abandonner();
    await vi.advanceTimersByTimeAsync(DELAI_REPRISE_FLUX_MS * 2);
    expect(SourceFactice.ouvertes).toHaveLength(2);
  });
});
