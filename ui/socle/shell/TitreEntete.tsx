// The header title: the application name, shrunk on phone layouts until it fits its box.
import { useLayoutEffect, useRef } from "react";
import { APPLICATION } from "../commun/constantes";
import { ajusterTitre } from "./affichage";

export function TitreEntete({ telephone }: { telephone: boolean }) {
  const titre = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const t = titre.current;
    if (!t) return;
    const ajuster = () => {
      t.style.fontSize = "";
      t.style.letterSpacing = "";
      if (!telephone) return;
      const final = ajusterTitre(t.clientWidth, (e) => {
        t.style.fontSize = `${e.taillePx}px`;
        t.style.letterSpacing = e.espacementEm === 0 ? "normal" : `${e.espacementEm}em`;
        return t.scrollWidth;
      });
      t.style.fontSize = `${final.taillePx}px`;
      t.style.letterSpacing = final.espacementEm === 0 ? "normal" : `${final.espacementEm}em`;
    };
    ajuster();
    window.addEventListener("resize", ajuster);
    window.addEventListener("orientationchange", ajuster);
    return () => {
      window.removeEventListener("resize", ajuster);
      window.removeEventListener("orientationchange", ajuster);
    };
  }, [telephone]);
  return (
    <span ref={titre} className="entete-titre" data-titre-entete>
      {APPLICATION.nom}
    </span>
  );
}
