// The help and about screens over the shell's context (loaded on demand with the screens).
import { CATALOGUE } from "../../socle/registres/catalogue";
import { MODULE_CROISSANCE } from "../../socle/registres/module-croissance";
import type { ContexteEcran } from "../../socle/shell/ecran";
import { EcranAPropos } from "./EcranAPropos";
import { EcranAide } from "./EcranAide";

/** The screen id of the growth charts, opened from the growth module's page. */
const ECRAN_COURBES = "courbes";
/** The screen id of the vaccination calendar, opened from the vaccination module's page. */
const ECRAN_CALENDRIER = "calendrier";
const MODULE_VACCINATIONS = "module1";

export function AideBranche(c: ContexteEcran) {
  return (
    <EcranAide
      catalogue={CATALOGUE}
      onOuvrirModule={c.ouvrirModule}
      onOuvrirFormation={() => c.ouvrirEcran("formation")}
      actionsModule={{
        [MODULE_CROISSANCE]: { libelle: "Courbes OMS", icone: "dashboard", action: () => c.ouvrirEcran(ECRAN_COURBES) },
        [MODULE_VACCINATIONS]: { libelle: "Calendrier PEV", icone: "calendrier", action: () => c.ouvrirEcran(ECRAN_CALENDRIER) },
      }}
    />
  );
}

export function AProposBranche() {
  return <EcranAPropos />;
}
