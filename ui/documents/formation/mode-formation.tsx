// Training mode, held once for the whole interface: switched on to practise a module, off only by
// "Revenir au mode opérationnel"; it survives navigation. The workspace reads `actif` as its
// `modeFormation` property.
import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

export interface ModeFormation {
  actif: boolean;
  activer: () => void;
  quitter: () => void;
}

const ContexteModeFormation = createContext<ModeFormation | null>(null);

export function FournisseurModeFormation({ children, initial = false }: { children: ReactNode; initial?: boolean }) {
  const [actif, setActif] = useState(initial);
  const valeur = useMemo<ModeFormation>(() => ({ actif, activer: () => setActif(true), quitter: () => setActif(false) }), [actif]);
  return <ContexteModeFormation.Provider value={valeur}>{children}</ContexteModeFormation.Provider>;
}

export function useModeFormation(): ModeFormation {
  const v = useContext(ContexteModeFormation);
  if (!v) throw new Error("useModeFormation hors de FournisseurModeFormation.");
  return v;
}
