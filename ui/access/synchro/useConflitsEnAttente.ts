// The shell's list of pending conflicts, oldest first: grown by imports and Wi-Fi writes,
// shortened by each settled choice, emptied by "Reporter" and by the back request.
import { useCallback, useRef, useState } from "react";
import type { Conflit } from "./fusion";

export interface ConflitsEnAttente {
  conflits: readonly Conflit[];
  /** Appends conflicts (an import, a Wi-Fi write or replay); the dialogue opens. */
  ajouter: (conflits: readonly Conflit[]) => void;
  /** Drops the settled head of the list. */
  retirerPremier: () => void;
  /** Drops every pending conflict ("Reporter", the back request); true when there were some. */
  vider: () => boolean;
}

/** The shell's pending list. `vider` reads the latest list, so a window listener may call it. */
export function useConflitsEnAttente(): ConflitsEnAttente {
  const [conflits, setConflits] = useState<readonly Conflit[]>([]);
  const courant = useRef(conflits);
  courant.current = conflits;
  const ajouter = useCallback((c: readonly Conflit[]) => {
    if (c.length > 0) setConflits((l) => [...l, ...c]);
  }, []);
  const retirerPremier = useCallback(() => setConflits((l) => l.slice(1)), []);
  const vider = useCallback(() => {
    if (courant.current.length === 0) return false;
    courant.current = [];
    setConflits([]);
    return true;
  }, []);
  return { conflits, ajouter, retirerPremier, vider };
}
