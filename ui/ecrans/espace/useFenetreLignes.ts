// The rows of a long list drawn at a time: those near the viewport, the others replaced by spacers
// of the same height, so that thousands of rows stay fast to show.
import { useLayoutEffect, useState, type RefObject } from "react";

export const HAUTEUR_LIGNE_PX = 48;
const MARGE_LIGNES = 12;

/** The first and past-the-last indexes of the rows to draw, of `n` rows in the body `corps`. */
export function useFenetreLignes(corps: RefObject<HTMLTableSectionElement | null>, n: number): { debut: number; fin: number } {
  // Before the table is laid out: at most the rows of one window height from its top and the
  // margin, which the measure after layout then only trims.
  const [fenetre, setFenetre] = useState(() => ({ debut: 0, fin: Math.min(n, Math.ceil((window.innerHeight || 800) / HAUTEUR_LIGNE_PX) + MARGE_LIGNES) }));

  useLayoutEffect(() => {
    const calculer = () => {
      const el = corps.current;
      if (!el) return;
      const haut = el.getBoundingClientRect().top;
      const hauteurVue = window.innerHeight || document.documentElement.clientHeight;
      const debut = Math.max(0, Math.min(n, Math.floor(-haut / HAUTEUR_LIGNE_PX) - MARGE_LIGNES));
      const fin = Math.max(debut, Math.min(n, Math.ceil((hauteurVue - haut) / HAUTEUR_LIGNE_PX) + MARGE_LIGNES));
      setFenetre((f) => (f.debut === debut && f.fin === fin ? f : { debut, fin }));
    };
    calculer();
    window.addEventListener("scroll", calculer, { passive: true, capture: true });
    window.addEventListener("resize", calculer);
    // The table also moves without any scroll or resize event: a window resized in one step fires
    // its event before the layout of the new size (phone or desktop frame) is drawn, and the cards
    // or tools above the table change height. Its own size and that of the page it scrolls in tell.
    const observateur = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => calculer());
    const table = corps.current?.closest("table");
    if (observateur && table) {
      observateur.observe(table);
      for (let parent = table.parentElement; parent; parent = parent.parentElement) {
        const defilement = getComputedStyle(parent).overflowY;
        if (defilement === "auto" || defilement === "scroll") observateur.observe(parent);
      }
      observateur.observe(document.body);
    }
    return () => {
      window.removeEventListener("scroll", calculer, { capture: true });
      window.removeEventListener("resize", calculer);
      observateur?.disconnect();
    };
  }, [corps, n]);

  return { debut: Math.min(fenetre.debut, n), fin: Math.min(fenetre.fin, n) };
}
