// The one modal dialog of the interface: a backdrop, a titled box and its row of actions.
import type { ReactNode } from "react";

export interface ProprietesModale {
  /** Accessible name of the dialog. */
  nom: string;
  titre: string;
  children: ReactNode;
  /** The buttons, in the order drawn; give one of them autoFocus. */
  actions: ReactNode;
}

export function Modale({ nom, titre, children, actions }: ProprietesModale) {
  return (
    <div className="modale-fond">
      <div className="modale" role="dialog" aria-modal="true" aria-label={nom}>
        <h2 className="modale-titre">{titre}</h2>
        {children}
        <div className="modale-actions">{actions}</div>
      </div>
    </div>
  );
}
