// Layout and display preferences of the page: the layout by window size, the theme (per account)
// and the form density, each applied to the root element.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import {
  appliquerVariablesDensite,
  basculerTheme as suivant,
  chargerReglages,
  chargerTheme,
  disposition as calculerDisposition,
  enregistrerReglages,
  enregistrerTheme,
  type Disposition,
  type Theme,
} from "../socle/shell/affichage";

function pointeurGrossier(): boolean {
  try {
    return window.matchMedia?.("(pointer: coarse)").matches ?? false;
  } catch {
    return false;
  }
}

function calculer(): Disposition {
  return calculerDisposition(window.innerWidth, window.innerHeight, pointeurGrossier());
}

/** The layout for the window's size, kept on the root element's data-disposition. */
export function useDisposition(): Disposition {
  const [dispo, setDispo] = useState<Disposition>(calculer);
  useEffect(() => {
    const surTaille = () => setDispo(calculer());
    window.addEventListener("resize", surTaille);
    window.addEventListener("orientationchange", surTaille);
    return () => {
      window.removeEventListener("resize", surTaille);
      window.removeEventListener("orientationchange", surTaille);
    };
  }, []);
  useLayoutEffect(() => {
    document.documentElement.setAttribute("data-disposition", dispo);
  }, [dispo]);
  return dispo;
}

/** The theme of the signed-in account (or the global one), on the root element's data-theme. */
export function useTheme(compteId: string | null): { theme: Theme; basculer: () => void } {
  const [theme, setTheme] = useState<Theme>(() => chargerTheme(null));
  const compte = useRef(compteId);
  compte.current = compteId;
  useLayoutEffect(() => {
    // Account changed (or none yet): its own preference is loaded first, then stored.
    const t = chargerTheme(compteId);
    setTheme(t);
    document.documentElement.setAttribute("data-theme", t);
    if (compteId) enregistrerTheme(t, compteId);
  }, [compteId]);
  const basculer = useCallback(() => {
    setTheme((t) => {
      const autre = suivant(t);
      document.documentElement.setAttribute("data-theme", autre);
      enregistrerTheme(autre, compte.current);
      return autre;
    });
  }, []);
  return { theme, basculer };
}

/** The form density of the account for the layout, as CSS variables on the root element. */
export function useReglagesFormulaire(telephone: boolean, compteId: string | null): void {
  useLayoutEffect(() => {
    const r = chargerReglages(telephone, compteId);
    appliquerVariablesDensite(enregistrerReglages(r, telephone, compteId));
  }, [telephone, compteId]);
}
