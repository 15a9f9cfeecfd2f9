// Runs the owner's exchange cycle every 2 s while the server runs on the owner's PC (and at once
// when the host says a phone's change waits), and stops it otherwise. After a reload, the server
// state read at boot starts it again when the server still runs.
import { useEffect } from "react";
import type { CycleEchange } from "./cycle-echange";
import { ecouterReveilHote } from "./reveil-hote";

export function useCycleEchange(cycle: CycleEchange, actif: boolean): void {
  useEffect(() => {
    if (!actif) return;
    cycle.demarrer();
    const taire = ecouterReveilHote(cycle);
    return () => {
      taire();
      cycle.arreter();
    };
  }, [cycle, actif]);
}
