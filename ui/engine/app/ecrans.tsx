// The screen registry: every screen of the application, in menu order. A feature folder exports its
// entry (see shell/ecran.ts); adding a screen is that file and one line here.
import { ecranAide, ecranAPropos } from "../../documents/aide/ecran";
import { ecranAccueil } from "../accueil/ecran";
import { ecranCourbes } from "../croissance/ecran";
import { ecranModule } from "../espace/ecran";
import { ecranJournal } from "../journal/ecran";
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../shell/ecran";
import { enPreparation } from "../shell/EcranEnPreparation";

export const ECRANS: readonly EntreeEcran[] = [
  ecranAccueil,
  ecranModule,
  enPreparation({
    ecran: "parametres",
    titreDefaut: "Paramètres",
    ...ECRAN_SECONDAIRE,
    permission: "peutGererParametres",
    proprietaireSeulement: true,
    menu: { icone: "parametres", menuPrincipal: "Paramètres", menuPlus: "Paramètres", entete: "Paramètres" },
  }),
  enPreparation({
    ecran: "equipe",
    titreDefaut: "Équipe & Wi-Fi local",
    ...ECRAN_SECONDAIRE,
    permission: "peutGererEquipe",
    proprietaireSeulement: true,
    menu: { icone: "equipe", menuPrincipal: "Équipe & Wi-Fi", menuPlus: "Équipe & Wi-Fi", barreLaterale: "Équipe" },
    chargerALOuverture: (shell) => void shell.rechargerComptes(),
  }),
  ecranJournal,
  enPreparation({
    ecran: "formation",
    titreDefaut: "Formation hors ligne",
    ...ECRAN_SECONDAIRE,
    menu: { icone: "formation", menuPrincipal: "Formation", menuPlus: "Formation", barreLaterale: "Formation" },
  }),
  ecranAide,
  ecranAPropos,
  ecranCourbes,
];
