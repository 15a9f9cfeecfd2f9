// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CycleEchange } from "./cycle-echange";
import { EVENEMENT_CHANGEMENT_WIFI } from "./reveil-hote";
import { useCycleEchange } from "./useCycleEchange";

afterEach(() => vi.useRealTimers());

describe("exchange cycle timer", () => {
  it("runs while the server is said to run (also right after a reload) and stops with it", async () => {
    vi.useFakeTimers();
    const executer = vi.fn(async () => null);
    let minuterie: ReturnType<typeof setInterval> | null = null;
    const cycle = {
      demarrer: () => (minuterie = setInterval(executer, 2000)),
      arreter: () => minuterie && clearInterval(minuterie),
    } as unknown as CycleEchange;
    const { rerender, unmount } = renderHook(({ actif }) => useCycleEchange(cycle, actif), { initialProps: { actif: true } });
    await vi.advanceTimersByTimeAsync(4100);
    expect(executer).toHaveBeenCalledTimes(2);
    rerender({ actif: false });
    await vi.advanceTimersByTimeAsync(6000);
    expect(executer).toHaveBeenCalledTimes(2);
    rerender({ actif: true });
    await vi.advanceTimersByTimeAsync(2000);
    expect(executer).toHaveBeenCalledTimes(3);
    unmount();
    await vi.advanceTimersByTimeAsync(6000);
    expect(executer).toHaveBeenCalledTimes(3);
  });

  it("runs a round when the host's event reaches the window, only while the server runs", async () => {
    vi.useFakeTimers();
    const executer = vi.fn(async () => ({}));
    const cycle = { demarrer: () => undefined, arreter: () => undefined, executer } as unknown as CycleEchange;
    const { rerender, unmount } = renderHook(({ actif }) => useCycleEchange(cycle, actif), { initialProps: { actif: true } });
    window.dispatchEvent(new CustomEvent(EVENEMENT_CHANGEMENT_WIFI));
    await vi.advanceTimersByTimeAsync(0);
    expect(executer).toHaveBeenCalledTimes(1);
    rerender({ actif: false });
    window.dispatchEvent(new CustomEvent(EVENEMENT_CHANGEMENT_WIFI));
    await vi.advanceTimersByTimeAsync(0);
    expect(executer).toHaveBeenCalledTimes(1);
    unmount();
  });
});
