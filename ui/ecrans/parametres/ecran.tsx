// The settings screen's registry entry; the screen's code loads on demand.
import { ecranDiffere } from "../../socle/shell/ecran-differe";
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../../socle/shell/ecran";

export const ecranParametres: EntreeEcran = {
  ecran: "parametres",
  titreDefaut: "Paramètres",
  ...ECRAN_SECONDAIRE,
  permission: "peutGererParametres",
  proprietaireSeulement: true,
  menu: { icone: "parametres", menuPrincipal: "Paramètres", menuPlus: "Paramètres", entete: "Paramètres" },
  ...ecranDiffere(() => import("./ParametresBranche").then((m) => m.ParametresBranche)),
};
