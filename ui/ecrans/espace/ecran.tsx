// The module workspace's registry entry; the workspace's code loads on demand.
import { ECRAN_MODULE, type EntreeEcran } from "../../socle/shell/ecran";
import { ecranDiffere } from "../../socle/shell/ecran-differe";

export const ecranModule: EntreeEcran = {
  ecran: ECRAN_MODULE,
  titreDefaut: "Module métier",
  estAnnexe: false,
  afficherBarreContextuelle: false,
  afficherBarreInferieure: true,
  afficherBoutonAccueil: true,
  ...ecranDiffere(() => import("./EspaceBranche").then((m) => m.EcranModule)),
};
