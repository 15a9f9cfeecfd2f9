// A modal dialogue: a backdrop, a titled box, its content and its row of
// actions; optionally a form (Enter in a field submits) and closing on Escape.
import { useEffect, useId, useLayoutEffect, useRef, type FormEvent, type ReactNode } from "react";

export interface ProprietesModale {
  /** Accessible name of the dialogue; without it, the title names it. */
  nom?: string;
  titre: ReactNode;
  children: ReactNode;
  /** The buttons, in the order drawn; give one of them autoFocus (or focus a field or the title). */
  actions: ReactNode;
  /** Classes added to the box and to the row of actions (width, spacing of one dialogue). */
  classe?: string;
  classeActions?: string;
  /** Makes the dialogue a form around its title, content and actions: a submit button or Enter in a field calls it. */
  onSubmit?: (e: FormEvent<HTMLFormElement>) => void;
  /** Escape pressed while the focus is inside the dialogue calls it, unless `occupe`. */
  onFermer?: () => void;
  /** While true (work under way), Escape leaves the dialogue open. */
  occupe?: boolean;
  /** The title takes the focus on opening (for a dialogue with no field or button to start on). */
  focusTitre?: boolean;
  /** The title's id, for content that refers to it. */
  idTitre?: string;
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

export function Modale(p: ProprietesModale) {
  const rangee = useRef<HTMLDivElement>(null);
  const titre = useRef<HTMLHeadingElement>(null);
  const idAuto = useId();
  const idTitre = p.idTitre ?? `${idAuto}-titre`;
  useActionsEmpilees(rangee);
  const { focusTitre } = p;
  useEffect(() => {
    if (focusTitre) titre.current?.focus();
  }, [focusTitre]);

  const contenu = (
    <>
      <h2 ref={titre} id={idTitre} className="modale-titre" tabIndex={focusTitre ? -1 : undefined}>
        {p.titre}
      </h2>
      {p.children}
      <div className={p.classeActions ? `modale-actions ${p.classeActions}` : "modale-actions"} data-mesure="" ref={rangee}>
        {p.actions}
      </div>
    </>
  );
  return (
    <div className="modale-fond">
      <div
        className={p.classe ? `modale ${p.classe}` : "modale"}
        role="dialog"
        aria-modal="true"
        aria-label={p.nom}
        aria-labelledby={p.nom === undefined ? idTitre : undefined}
        onKeyDown={(e) => {
          if (e.key === "Escape" && p.onFermer && !p.occupe) p.onFermer();
        }}
      >
        {p.onSubmit ? (
          <form onSubmit={p.onSubmit} noValidate>
            {contenu}
          </form>
        ) : (
          contenu
        )}
      </div>
    </div>
  );
}
