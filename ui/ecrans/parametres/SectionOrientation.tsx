// Settings section "Orientation": the remembered orientation of each kind of document, and the
// return to the recommended ones.
import { Fragment, useId, useState, type ReactNode } from "react";
import { MESSAGE_ORIENTATIONS_RETABLIES, SELECTEURS_ORIENTATION, libelleOrientation, type TypeOrientation } from "./parametres";
import type { Orientation } from "../../documents/modele/orientation";

/** What the settings screen hands to each document orientation selector it shows. */
export interface EmplacementOrientation {
  type: TypeOrientation;
  titre: string;
  /** Called by the selector once it has stored the orientation the user chose. */
  onChoisie: (orientation: Orientation) => void;
}

export interface ProprietesSectionOrientation {
  rendreSelecteurOrientation?: (emplacement: EmplacementOrientation) => ReactNode;
  onRetablirOrientations?: () => void;
  onInformer: (texte: string) => void;
}

export function SectionOrientation({ rendreSelecteurOrientation, onRetablirOrientations, onInformer }: ProprietesSectionOrientation) {
  const id = useId();
  // A reset draws the selectors anew, from the memory just reset.
  const [generation, setGeneration] = useState(0);
  return (
    <section id="parametres-orientation" className="carte parametres-section" aria-labelledby={`${id}-orientation`}>
      <h2 id={`${id}-orientation`} className="section-titre">
        Orientation par défaut des impressions et exports PDF
      </h2>
      <p className="parametres-note">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi
        la modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      {rendreSelecteurOrientation && (
        <div className="parametres-orientations">
          {SELECTEURS_ORIENTATION.map((s) => (
            <Fragment key={`${s.type}-${generation}`}>
              {rendreSelecteurOrientation({
                type: s.type,
                titre: s.titre,
                onChoisie: (o) => onInformer(s.message(libelleOrientation(o))),
              })}
            </Fragment>
          ))}
        </div>
      )}
      {onRetablirOrientations && (
        <div className="parametres-actions">
          <button
            type="button"
            className="bouton secondaire"
            onClick={() => {
              onRetablirOrientations();
              setGeneration((g) => g + 1);
              onInformer(MESSAGE_ORIENTATIONS_RETABLIES);
            }}
          >
            Rétablir les recommandations (Portrait / Paysage)
          </button>
        </div>
      )}
    </section>
  );
}
