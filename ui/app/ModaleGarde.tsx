// The navigation guard's question, asked before leaving a module form with unsaved changes.
import { Modale } from "../socle/commun/Modale";

export function ModaleGarde({ onContinuer, onQuitter }: { onContinuer: () => void; onQuitter: () => void }) {
  return (
    <Modale
      nom="Quitter le formulaire en cours"
      titre="Modifications non enregistrées"
      actions={
        <>
          <button type="button" className="bouton destructif" onClick={onQuitter}>
            Quitter sans enregistrer
          </button>
          <button type="button" className="bouton primaire" autoFocus onClick={onContinuer}>
            Continuer la saisie
          </button>
        </>
      }
    >
      <p>
        Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans
        enregistrer ?
      </p>
    </Modale>
  );
}
