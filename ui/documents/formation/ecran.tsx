// The training screen's registry entry. Practice goes through the shell's training mode, which
// opens the module's workspace on training records only.
import { CATALOGUE } from "../../engine/registres/catalogue";
import { ECRAN_SECONDAIRE, type ContexteEcran, type EntreeEcran } from "../../engine/shell/ecran";
import { EcranFormation } from "./EcranFormation";

function Formation(c: ContexteEcran) {
  return (
    <EcranFormation
      modules={CATALOGUE}
      apprenant={c.compte.nom_complet || c.compte.identifiant}
      onDemarrerPratique={(id) => {
        c.entrerFormation(id);
        c.ouvrirModule(id);
      }}
    />
  );
}

export const ecranFormation: EntreeEcran = {
  ecran: "formation",
  titreDefaut: "Formation hors ligne",
  ...ECRAN_SECONDAIRE,
  menu: { icone: "formation", menuPrincipal: "Formation", menuPlus: "Formation", barreLaterale: "Formation" },
  Composant: Formation,
};
