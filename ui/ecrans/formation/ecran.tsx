// The training screen's registry entry; the screen's code loads on demand.
import { ecranDiffere } from "../../socle/shell/ecran-differe";
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../../socle/shell/ecran";

export const ecranFormation: EntreeEcran = {
  ecran: "formation",
  titreDefaut: "Formation hors ligne",
  ...ECRAN_SECONDAIRE,
  menu: { icone: "formation", menuPrincipal: "Formation", menuPlus: "Formation", barreLaterale: "Formation" },
  ...ecranDiffere(() => import("./FormationBranche").then((m) => m.FormationBranche)),
};
