// The "Calendrier vaccinal" screen's registry entry: reached from the vaccination module's tools and
// sheets, from the home card and from the module's help page, not from the menus. Its code loads on
// demand.
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../../socle/shell/ecran";
import { ecranDiffere } from "../../socle/shell/ecran-differe";

export const ECRAN_CALENDRIER = "calendrier";

export const ecranCalendrier: EntreeEcran = {
  ecran: ECRAN_CALENDRIER,
  titreDefaut: "Calendrier vaccinal",
  ...ECRAN_SECONDAIRE,
  ...ecranDiffere(() => import("./CalendrierBranche").then((m) => m.CalendrierBranche)),
};
