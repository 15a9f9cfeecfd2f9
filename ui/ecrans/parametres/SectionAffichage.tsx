// Settings section "Affichage": form display density, then the row of its reset, the encrypted
// backups and the example records.
import { useId } from "react";
import { SauvegardeChiffree } from "../../access/sauvegarde/SauvegardeChiffree";
import type { ResultatRestauration } from "../../socle/donnees/db";
import type { Structure } from "../../socle/registres/structure";
import type { ReglagesFormulaire } from "../../socle/shell/affichage";
import { CurseursDensite, useDensite } from "./DensiteFormulaires";
import { ExemplesDonnees } from "./ExemplesDonnees";
import { libelleRetablirAffichage } from "./parametres";

export interface ProprietesSectionAffichage {
  structure: Structure;
  utilisateur: string;
  compteId?: string | null;
  telephone: boolean;
  occupe: boolean;
  onOccupe: (occupe: boolean) => void;
  onMessage: (texte: string, genre: "info" | "erreur") => void;
  onRestauree: (r: ResultatRestauration) => void;
  onDonneesModifiees: () => void;
  onDialogueSauvegarde?: (fermer: (() => void) | null) => void;
  onReglagesChange?: (reglages: ReglagesFormulaire) => void;
}

export function SectionAffichage(p: ProprietesSectionAffichage) {
  const id = useId();
  const tel = p.telephone;
  const densite = useDensite(tel, p.compteId, p.onReglagesChange);
  return (
    <section id="parametres-affichage" className="carte parametres-section" aria-labelledby={`${id}-affichage`}>
      <h2 id={`${id}-affichage`} className="section-titre">
        Affichage des formulaires, sauvegardes chiffrées et exemples
      </h2>
      <CurseursDensite densite={densite} telephone={tel} />
      <div className="parametres-actions">
        <div className="parametres-groupe">
          <button type="button" className="bouton secondaire" onClick={densite.retablir}>
            {libelleRetablirAffichage(tel)}
          </button>
        </div>
        <div className="parametres-groupe">
          <SauvegardeChiffree
            structure={p.structure}
            utilisateur={p.utilisateur}
            onMessage={p.onMessage}
            onRestauree={p.onRestauree}
            onDialogueChange={p.onDialogueSauvegarde}
          />
        </div>
        <ExemplesDonnees utilisateur={p.utilisateur} occupe={p.occupe} onOccupe={p.onOccupe} onMessage={p.onMessage} onDonneesModifiees={p.onDonneesModifiees} />
      </div>
    </section>
  );
}
