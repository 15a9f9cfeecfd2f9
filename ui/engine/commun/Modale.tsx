// The question asked before leaving a module form with unsaved changes.
import { useEffect, useRef } from "react";

export function ModaleGarde({ onContinuer, onQuitter }: { onContinuer: () => void; onQuitter: () => void }) {
  const primaire = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    primaire.current?.focus();
  }, []);
  return (
    <div className="modale-fond">
      <div className="modale" role="dialog" aria-modal="true" aria-label="Quitter le formulaire en cours">
        <h2 className="modale-titre">Modifications non enregistrées</h2>
        <p>
          Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans
          enregistrer ?
        </p>
        <div className="modale-actions">
          <button type="button" className="bouton destructif" onClick={onQuitter}>
            Quitter sans enregistrer
          </button>
          <button ref={primaire} type="button" className="bouton primaire" onClick={onContinuer}>
            Continuer la saisie
          </button>
        </div>
      </div>
    </div>
  );
}
