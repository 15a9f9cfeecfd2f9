// The module workspace's registry entry: the shell's current module, in the current mode.
import { ECRAN_MODULE, type ContexteEcran, type EntreeEcran } from "../shell/ecran";
import { EspaceModule } from "./EspaceModule";

function EcranModule(c: ContexteEcran) {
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
    />
  );
}

export const ecranModule: EntreeEcran = {
  ecran: ECRAN_MODULE,
  titreDefaut: "Module métier",
  estSecondaire: false,
  afficherBarreContextuelle: false,
  afficherBarreInferieure: true,
  afficherBoutonAccueil: true,
  Composant: EcranModule,
};
