// The help and about screens' registry entries.
import { CATALOGUE } from "../../engine/registres/catalogue";
import { ECRAN_SECONDAIRE, type ContexteEcran, type EntreeEcran } from "../../engine/shell/ecran";
import { EcranAPropos } from "./EcranAPropos";
import { EcranAide } from "./EcranAide";

/** The screen id of the growth charts, opened from the growth module's page. */
const ECRAN_COURBES = "courbes";
const MODULE_CROISSANCE = "module2";

function Aide(c: ContexteEcran) {
  return (
    <EcranAide
      catalogue={CATALOGUE}
      onOuvrirModule={c.ouvrirModule}
      onOuvrirFormation={() => c.ouvrirEcran("formation")}
      actionsModule={{ [MODULE_CROISSANCE]: { libelle: "Courbes OMS", icone: "dashboard", action: () => c.ouvrirEcran(ECRAN_COURBES) } }}
    />
  );
}

function APropos() {
  return <EcranAPropos />;
}

export const ecranAide: EntreeEcran = {
  ecran: "aide",
  titreDefaut: "Aide interactive",
  ...ECRAN_SECONDAIRE,
  menu: { icone: "aide", menuPrincipal: "Aide interactive", menuPlus: "Aide", barreLaterale: "Aide" },
  Composant: Aide,
};

export const ecranAPropos: EntreeEcran = {
  ecran: "apropos",
  titreDefaut: "À propos",
  ...ECRAN_SECONDAIRE,
  menu: { icone: "info", menuPrincipal: "À propos", menuPlus: "À propos", barreLaterale: "À propos" },
  Composant: APropos,
};
