// The team screen's registry entry; the screen's code loads on demand. What the screen shares with
// the rest of the page is held at the application root, which hands it down through
// `FournisseurEquipe`.
import { ecranDiffere } from "../../socle/shell/ecran-differe";
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../../socle/shell/ecran";

export { FournisseurEquipe, type ValeurEquipe } from "./contexte";

export const ecranEquipe: EntreeEcran = {
  ecran: "equipe",
  titreDefaut: "Équipe & Wi-Fi local",
  ...ECRAN_SECONDAIRE,
  permission: "peutGererEquipe",
  proprietaireSeulement: true,
  menu: { icone: "equipe", menuPrincipal: "Équipe & Wi-Fi", menuPlus: "Équipe & Wi-Fi", barreLaterale: "Équipe" },
  chargerALOuverture: (shell) => void shell.rechargerComptes(),
  ...ecranDiffere(() => import("./EcranEquipeBranche").then((m) => m.EcranEquipeBranche)),
};
