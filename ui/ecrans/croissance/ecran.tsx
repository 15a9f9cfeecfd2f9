// The "Courbes OMS" screen's registry entry: reached from the growth module's tools and sheets and
// from its help page, not from the menus. The screen's code loads on demand.
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../../socle/shell/ecran";
import { ecranDiffere } from "../../socle/shell/ecran-differe";

export const ECRAN_COURBES = "courbes";

export const ecranCourbes: EntreeEcran = {
  ecran: ECRAN_COURBES,
  titreDefaut: "Courbes OMS",
  ...ECRAN_SECONDAIRE,
  ...ecranDiffere(() => import("./CourbesBranche").then((m) => m.EcranCourbes)),
};
