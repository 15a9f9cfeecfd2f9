// The A4 orientation choice of a document type: a small radio group.
import type { KeyboardEvent } from "react";
import { LIBELLE_COURT, ORIENTATION_RECOMMANDEE, type Orientation, type TypeDocument } from "../modele/orientation";
import "./documents.css";

export const NOM_SELECTEUR_ORIENTATION = "Orientation du document A4 (impression et PDF)";
export const NOM_SELECTEUR_ORIENTATION_APERCU = "Orientation A4";

const ORIENTATIONS: readonly Orientation[] = ["portrait", "landscape"];

export interface ProprietesSelecteurOrientation {
  valeur: Orientation;
  typeDocument: TypeDocument;
  onChange: (orientation: Orientation) => void;
  /** `complete` (label and recommendation), `compacte` (smaller, no recommendation), `nue` (the bare pair of the viewer). */
  forme?: "complete" | "compacte" | "nue";
  desactive?: boolean;
}

export function SelecteurOrientation({ valeur, typeDocument, onChange, forme = "complete", desactive = false }: ProprietesSelecteurOrientation) {
  const choisir = (o: Orientation) => {
    if (o !== valeur) onChange(o);
  };
  const clavier = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (!["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"].includes(e.key)) return;
    e.preventDefault();
    const autre: Orientation = valeur === "portrait" ? "landscape" : "portrait";
    choisir(autre);
    const groupe = e.currentTarget.parentElement;
    requestAnimationFrame(() => groupe?.querySelector<HTMLButtonElement>('[aria-checked="true"]')?.focus());
  };
  return (
    <div
      role="radiogroup"
      aria-label={forme === "nue" ? NOM_SELECTEUR_ORIENTATION_APERCU : NOM_SELECTEUR_ORIENTATION}
      aria-disabled={desactive || undefined}
      className={`doc-orientation doc-orientation-${forme}`}
    >
      {forme !== "nue" && <span className="doc-orientation-libelle">Orientation :</span>}
      {ORIENTATIONS.map((o) => (
        <button
          key={o}
          type="button"
          role="radio"
          aria-checked={valeur === o}
          tabIndex={valeur === o ? 0 : -1}
          disabled={desactive}
          className={`doc-orientation-choix${valeur === o ? " actif" : ""}`}
          onClick={() => choisir(o)}
          onKeyDown={clavier}
        >
          {LIBELLE_COURT[o]}
        </button>
      ))}
      {forme === "complete" && <span className="doc-orientation-conseil">(Recommandé : {LIBELLE_COURT[ORIENTATION_RECOMMANDEE[typeDocument]]})</span>}
    </div>
  );
}
