// The team screen over the shell's context and the team state of the application root (loaded on
// demand with the screen).
import { useContext } from "react";
import { hotePresent, invoke } from "../../socle/commun/hote";
import type { ContexteEcran } from "../../socle/shell/ecran";
import { CodeQr } from "../../access/qr/CodeQr";
import { ContexteEquipe } from "./contexte";
import { EcranEquipe } from "./EcranEquipe";

export function EcranEquipeBranche(c: ContexteEcran) {
  const e = useContext(ContexteEquipe);
  if (!e) return null;
  return (
    <EcranEquipe
      compte={c.compte}
      structure={c.structure}
      etatServeur={e.etatServeur}
      onEtatServeur={e.onEtatServeur}
      invitations={e.invitations}
      onInvitations={e.onInvitations}
      onComptes={e.onComptes}
      message={e.message}
      onMessage={e.onMessage}
      hote={hotePresent()}
      invoke={invoke}
      echange={e.cycle}
      appareil={c.identifiantAppareil}
      onDonneesModifiees={() => void c.rafraichirCompteurs()}
      onConflits={e.onConflits}
      qr={(lien) => <CodeQr texte={lien} taillePixels={200} tailleAffichee={176} />}
    />
  );
}
