// A message banner above a screen's content: an information (announced politely) or an error
// (announced at once), closed by one "Fermer" button, or carrying an action of its own.
import type { ReactNode, Ref } from "react";
import { Icone } from "./Icone";

export interface ProprietesBandeauMessage {
  genre: "info" | "erreur";
  /** The message text. */
  children: ReactNode;
  /** Draws the close button. */
  onFermer?: () => void;
  /** An action drawn after the text (say "Réessayer"). */
  action?: ReactNode;
  /** A class added to the banner (its spacing on one screen). */
  classe?: string;
  ref?: Ref<HTMLDivElement>;
}

export function BandeauMessage({ genre, children, onFermer, action, classe, ref }: ProprietesBandeauMessage) {
  return (
    <div ref={ref} className={`bandeau-message ${genre}${classe ? ` ${classe}` : ""}`}>
      <span role={genre === "erreur" ? "alert" : "status"}>{children}</span>
      {action}
      {onFermer && (
        <button type="button" className="bandeau-fermer" aria-label="Fermer le message" onClick={onFermer}>
          <Icone nom="fermer" />
          Fermer
        </button>
      )}
    </div>
  );
}
