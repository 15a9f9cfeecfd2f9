// A modal dialog: a backdrop, a titled box and its row of actions.
import { useLayoutEffect, useRef, type ReactNode } from "react";

export interface ProprietesModale {
  /** Accessible name of the dialog. */
  nom: string;
  titre: string;
  children: ReactNode;
  /** The buttons, in the order drawn; give one of them autoFocus. */
  actions: ReactNode;
}

/**
 * The actions sit side by side, primary last, when they all fit on one line of the box; otherwise
 * they are stacked, each as wide as the box. Measured on every change of the box's width.
 */
function useActionsEmpilees(rangee: React.RefObject<HTMLDivElement | null>): void {
  useLayoutEffect(() => {
    const el = rangee.current;
    if (!el) return;
    const mesurer = () => {
      el.classList.remove("empilees");
      // Buttons pushed to the right spill out on the left, where no scroll width shows them: add
      // up their own widths instead.
      const boutons = [...el.children] as HTMLElement[];
      const ecart = parseFloat(getComputedStyle(el).columnGap) || 0;
      const besoin = boutons.reduce((s, b) => s + b.offsetWidth, 0) + ecart * Math.max(0, boutons.length - 1);
      el.classList.toggle("empilees", besoin > el.clientWidth + 1);
    };
    mesurer();
    if (typeof ResizeObserver === "undefined") return;
    const observateur = new ResizeObserver(mesurer);
    observateur.observe(el.parentElement ?? el);
    return () => observateur.disconnect();
  });
}

export function Modale({ nom, titre, children, actions }: ProprietesModale) {
  const rangee = useRef<HTMLDivElement>(null);
  useActionsEmpilees(rangee);
  return (
    <div className="modale-fond">
      <div className="modale" role="dialog" aria-modal="true" aria-label={nom}>
        <h2 className="modale-titre">{titre}</h2>
        {children}
        <div className="modale-actions" data-mesure="" ref={rangee}>
          {actions}
        </div>
      </div>
    </div>
  );
}
