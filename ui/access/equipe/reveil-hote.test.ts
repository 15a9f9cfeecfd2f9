import { afterEach, describe, expect, it, vi } from "vitest";
import { ATTENTE_TOUR_EN_COURS_MS, EVENEMENT_CHANGEMENT_WIFI, ecouterReveilHote } from "./reveil-hote";

afterEach(() => vi.useRealTimers());

/** A cycle whose rounds last `duree` ms and, like the real one, answer null while one runs. */
function cycleFactice(duree: number) {
  let enCours = false;
  let tours = 0;
  let maxSimultanes = 0;
  let simultanes = 0;
  return {
    get tours() {
      return tours;
    },
    get maxSimultanes() {
      return maxSimultanes;
    },
    async executer(): Promise<object | null> {
      if (enCours) return null;
      enCours = true;
      simultanes++;
      maxSimultanes = Math.max(maxSimultanes, simultanes);
      await new Promise((ok) => setTimeout(ok, duree));
      simultanes--;
      enCours = false;
      tours++;
      return {};
    },
  };
}

const signaler = (cible: EventTarget) => cible.dispatchEvent(new Event(EVENEMENT_CHANGEMENT_WIFI));

describe("the host's wake-up of the owner's exchange cycle", () => {
  it("runs a round at once on each signal, one more after a round in flight, never two at once", async () => {
    vi.useFakeTimers();
    const cible = new EventTarget();
    const cycle = cycleFactice(300);
    const taire = ecouterReveilHote(cycle, cible);

    signaler(cible);
    await vi.advanceTimersByTimeAsync(10);
    expect(cycle.tours).toBe(0); // started at once, still running
    await vi.advanceTimersByTimeAsync(300);
    expect(cycle.tours).toBe(1);

    // Three signals during one round: that round, then exactly one more.
    signaler(cible);
    await vi.advanceTimersByTimeAsync(50);
    signaler(cible);
    signaler(cible);
    await vi.advanceTimersByTimeAsync(2000);
    expect(cycle.tours).toBe(3);
    expect(cycle.maxSimultanes).toBe(1);

    taire();
    signaler(cible);
    await vi.advanceTimersByTimeAsync(2000);
    expect(cycle.tours).toBe(3);
  });

  it("runs after the timer's round when the signal comes during it", async () => {
    vi.useFakeTimers();
    const cible = new EventTarget();
    const cycle = cycleFactice(300);
    ecouterReveilHote(cycle, cible);

    void cycle.executer(); // the 2-second timer's round
    await vi.advanceTimersByTimeAsync(100);
    signaler(cible);
    await vi.advanceTimersByTimeAsync(200 + ATTENTE_TOUR_EN_COURS_MS);
    expect(cycle.tours).toBe(1);
    await vi.advanceTimersByTimeAsync(300 + ATTENTE_TOUR_EN_COURS_MS);
    expect(cycle.tours).toBe(2);
    expect(cycle.maxSimultanes).toBe(1);
  });
});
