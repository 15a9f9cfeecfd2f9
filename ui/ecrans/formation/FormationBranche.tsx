// The training screen over the shell's context (loaded on demand with the screen). Practice goes
// through the shell's training mode, which opens the module's workspace on training records only.
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { ContexteEcran } from "../../socle/shell/ecran";
import { EcranFormation } from "./EcranFormation";

export function FormationBranche(c: ContexteEcran) {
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
