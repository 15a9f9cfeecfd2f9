// The module workspace over the shell's context: the current module, in the current mode (loaded on
// demand with the screen).
import type { ContexteEcran } from "../../socle/shell/ecran";
import { EspaceModule } from "./EspaceModule";

export function EcranModule(c: ContexteEcran) {
  return (
    <EspaceModule
      key={c.module.id}
      config={c.module}
      utilisateur={c.compte.identifiant}
      role={c.role}
      devise={c.structure.devise}
      structure={c.structure}
      modeFormation={c.modeFormation}
      tablesExternes={c.tablesExternes}
      revisionDonneesExternes={c.revisionDonneesExternes}
      onMutationExterne={c.onMutationExterne}
      enAttenteWifi={c.enAttenteWifi}
      onDirtyChange={c.signalerFormulaireModifie}
      onVueChange={c.signalerVueModule}
      onEntrainerFormulaire={c.entrerFormation}
      onDonneesModifiees={() => {
        void c.rafraichirCompteurs();
        c.signalerDonneesModifiees?.();
      }}
      onOuvrirCourbes={() => c.ouvrirEcran("courbes")}
      ficheAOuvrir={c.ficheAOuvrir}
      onFicheOuverte={c.ficheOuverte}
      onOuvrirCalendrier={() => c.ouvrirEcran("calendrier")}
      nouveauAOuvrir={c.nouveauAOuvrir}
      onNouveauOuvert={c.nouveauOuvert}
    />
  );
}
