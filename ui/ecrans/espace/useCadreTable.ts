// The list's frame as laid out: its inner width and the page's fonts (which the column widths
// follow), and the marks telling the style sheet that columns hide to the left of it or under the
// pinned actions on its right (edge shadows).
import { useLayoutEffect, useState, type RefObject } from "react";
import type { Polices } from "./mesure-texte";

/** The frame width and fonts of the table last measured. */
let derniereMesure: { largeurCadre: number | null; polices: Polices } = { largeurCadre: null, polices: { taille: 14, famille: "sans-serif" } };

export function useCadreTable(cadre: RefObject<HTMLDivElement | null>): { largeurCadre: number | null; polices: Polices } {
  // A table shown again starts from the frame and fonts last measured: the measure that follows
  // before the first paint then mostly finds them unchanged and draws nothing again.
  const [largeurCadre, setLargeurCadre] = useState<number | null>(() => derniereMesure.largeurCadre);
  const [polices, setPolices] = useState<Polices>(() => derniereMesure.polices);
  useLayoutEffect(() => {
    const el = cadre.current;
    if (!el) return;
    const mesurer = () => {
      const largeur = el.clientWidth > 0 ? el.clientWidth : null;
      setLargeurCadre(largeur);
      const racine = getComputedStyle(document.documentElement);
      const taille = parseFloat(racine.fontSize) || 14;
      const famille = racine.fontFamily;
      const polices = derniereMesure.polices.taille === taille && derniereMesure.polices.famille === famille ? derniereMesure.polices : { taille, famille };
      derniereMesure = { largeurCadre: largeur, polices };
      setPolices((p) => (p.taille === taille && p.famille === famille ? p : polices));
      signalerDefilement();
    };
    // The frame tells whether columns are hidden to its left or under the pinned actions on its
    // right, for the style sheet's edge shadows.
    const signalerDefilement = () => {
      const reste = el.scrollWidth - el.clientWidth - el.scrollLeft;
      el.toggleAttribute("data-avant", el.scrollLeft > 1);
      el.toggleAttribute("data-apres", reste > 1);
    };
    el.addEventListener("scroll", signalerDefilement, { passive: true });
    mesurer();
    if (typeof ResizeObserver === "undefined") {
      window.addEventListener("resize", mesurer);
      return () => window.removeEventListener("resize", mesurer);
    }
    const observateur = new ResizeObserver(mesurer);
    observateur.observe(el);
    if (el.firstElementChild) observateur.observe(el.firstElementChild);
    return () => {
      observateur.disconnect();
      el.removeEventListener("scroll", signalerDefilement);
    };
  }, [cadre]);
  return { largeurCadre, polices };
}
