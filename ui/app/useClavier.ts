// Whether the on-screen keyboard is open (narrow windows), on the root element's class
// "kalixo-kb-open": the bottom bar hides while it is.
import { useEffect, useState } from "react";
import { clavierOuvert } from "../socle/shell/affichage";

export function useClavier(): boolean {
  const [ouvert, setOuvert] = useState(false);
  useEffect(() => {
    let attente: ReturnType<typeof setTimeout> | null = null;
    const evaluer = (focus: Element | null) => {
      const el = focus as HTMLInputElement | null;
      const oui = clavierOuvert(
        window.innerWidth,
        window.innerHeight,
        window.visualViewport ? window.visualViewport.height : null,
        el && el.tagName ? { tagName: el.tagName, type: el.type } : null,
      );
      document.documentElement.classList.toggle("kalixo-kb-open", oui);
      setOuvert(oui);
    };
    const surFocus = (e: FocusEvent) => {
      if (attente) clearTimeout(attente);
      attente = null;
      evaluer(e.target as Element | null);
    };
    const surSortie = () => {
      if (attente) clearTimeout(attente);
      attente = setTimeout(() => {
        attente = null;
        evaluer(document.activeElement);
      }, 40);
    };
    const surTaille = () => evaluer(document.activeElement);
    window.addEventListener("focusin", surFocus);
    window.addEventListener("focusout", surSortie);
    window.addEventListener("resize", surTaille);
    window.visualViewport?.addEventListener("resize", surTaille);
    return () => {
      if (attente) clearTimeout(attente);
      window.removeEventListener("focusin", surFocus);
      window.removeEventListener("focusout", surSortie);
      window.removeEventListener("resize", surTaille);
      window.visualViewport?.removeEventListener("resize", surTaille);
    };
  }, []);
  return ouvert;
}
