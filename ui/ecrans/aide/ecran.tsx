// The help and about screens' registry entries; the screens' code loads on demand.
import { ecranDiffere } from "../../socle/shell/ecran-differe";
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../../socle/shell/ecran";

export const ecranAide: EntreeEcran = {
  ecran: "aide",
  titreDefaut: "Aide interactive",
  ...ECRAN_SECONDAIRE,
  menu: { icone: "aide", menuPrincipal: "Aide interactive", menuPlus: "Aide", barreLaterale: "Aide" },
  ...ecranDiffere(() => import("./AideBranche").then((m) => m.AideBranche)),
};

export const ecranAPropos: EntreeEcran = {
  ecran: "apropos",
  titreDefaut: "À propos",
  ...ECRAN_SECONDAIRE,
  menu: { icone: "info", menuPrincipal: "À propos", menuPlus: "À propos", barreLaterale: "À propos" },
  ...ecranDiffere(() => import("./AideBranche").then((m) => m.AProposBranche)),
};
