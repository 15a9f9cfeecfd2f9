import { describe, expect, it } from "vitest";
import { unALaFois } from "./un-a-la-fois";

describe("one run at a time", () => {
  /** A task whose runs end when the test says so. */
  function tache() {
    const fins: (() => void)[] = [];
    let debuts = 0;
    let enCours = 0;
    let chevauchement = false;
    const lancer = () => {
      debuts++;
      if (++enCours > 1) chevauchement = true;
      return new Promise<void>((ok) => fins.push(() => { enCours--; ok(); }));
    };
    const finir = async () => {
      fins.shift()?.();
      await new Promise((ok) => setTimeout(ok, 0));
    };
    return { lancer, finir, debuts: () => debuts, chevauchement: () => chevauchement };
  }

  it("runs once more after a run, however many calls came during it, and never two at once", async () => {
    const t = tache();
    const executer = unALaFois(t.lancer);
    const premier = executer();
    void executer();
    void executer();
    expect(t.debuts()).toBe(1);
    await t.finir();
    expect(t.debuts()).toBe(2);
    await t.finir();
    await premier;
    expect(t.debuts()).toBe(2);
    expect(t.chevauchement()).toBe(false);
    // Idle again: the next call runs at once.
    void executer();
    expect(t.debuts()).toBe(3);
    await t.finir();
  });

  it("skips the extra run once stopped, and runs again after a failed run", async () => {
    let arrete = false;
    const t = tache();
    const executer = unALaFois(t.lancer, () => arrete);
    const premier = executer();
    void executer();
    arrete = true;
    await t.finir();
    await premier;
    expect(t.debuts()).toBe(1);

    let essais = 0;
    const echoue = unALaFois(async () => {
      essais++;
      throw new Error("réseau");
    });
    await expect(echoue()).rejects.toThrow("réseau");
    await expect(echoue()).rejects.toThrow("réseau");
    expect(essais).toBe(2);
  });
});
