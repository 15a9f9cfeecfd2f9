// The help and about screens over the shell's context (loaded on demand with the screens).
import { CATALOGUE } from "../../engine/registres/catalogue";
import type { ContexteEcran } from "../../engine/shell/ecran";
import { EcranAPropos } from "./EcranAPropos";
import { EcranAide } from "./EcranAide";

/** The screen id of the growth charts, opened from the growth module's page. */
const ECRAN_COURBES = "courbes";
const MODULE_CROISSANCE = "module2";

export function AideBranchee(c: ContexteEcran) {
  return (
    <EcranAide
      catalogue={CATALOGUE}
      onOuvrirModule={c.ouvrirModule}
      onOuvrirFormation={() => c.ouvrirEcran("formation")}
      actionsModule={{ [MODULE_CROISSANCE]: { libelle: "Courbes OMS", icone: "dashboard", action: () => c.ouvrirEcran(ECRAN_COURBES) } }}
    />
  );
}

export function AProposBranche() {
  return <EcranAPropos />;
}
