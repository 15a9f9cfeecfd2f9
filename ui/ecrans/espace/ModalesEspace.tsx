// The workspace's two questions: leaving a changed form, and confirming a delete.
import { Modale } from "../../socle/commun/Modale";
import type { Confirmation } from "./useSuppression";

export function QuestionFormulaire({ onContinuer, onAbandonner, onEnregistrer }: { onContinuer(): void; onAbandonner(): void; onEnregistrer(): void }) {
  return (
    <Modale
      nom="Modifications non enregistrées"
      titre="Modifications non enregistrées"
      actions={
        <>
          <button type="button" className="bouton secondaire" autoFocus onClick={onContinuer}>
            Continuer la saisie
          </button>
          <button type="button" className="bouton destructif" onClick={onAbandonner}>
            Abandonner
          </button>
          <button type="button" className="bouton primaire" onClick={onEnregistrer}>
            Enregistrer
          </button>
        </>
      }
    >
      <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
    </Modale>
  );
}

export function ConfirmationSuppression({ confirmation, onAnnuler, onConfirmer }: { confirmation: Confirmation; onAnnuler(): void; onConfirmer(): void }) {
  return (
    <Modale
      nom="Confirmer la suppression"
      titre="Confirmer la suppression"
      actions={
        <>
          <button type="button" className="bouton secondaire" autoFocus onClick={onAnnuler}>
            Annuler
          </button>
          <button type="button" className="bouton destructif plein" onClick={onConfirmer}>
            Confirmer la suppression
          </button>
        </>
      }
    >
      <p>
        Voulez-vous supprimer définitivement <strong>{confirmation.libelle}</strong> ? Cette opération est enregistrée dans le journal d'audit SHA-256.
      </p>
    </Modale>
  );
}
