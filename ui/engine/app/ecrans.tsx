// The screen registry: every screen of the application, in menu order. A feature folder exports its
// entry (see shell/ecran.ts); adding a screen is that file and one line here.
import { ecranEquipe } from "../../access/equipe/ecran";
import { ecranAccueil } from "../accueil/ecran";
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
  ecranEquipe,
  ecranJournal,
  enPreparation({
    ecran: "formation",
    titreDefaut: "Formation hors ligne",
    ...ECRAN_SECONDAIRE,
    menu: { icone: "formation", menuPrincipal: "Formation", menuPlus: "Formation", barreLaterale: "Formation" },
  }),
  enPreparation({
    ecran: "aide",
    titreDefaut: "Aide interactive",
    ...ECRAN_SECONDAIRE,
    menu: { icone: "aide", menuPrincipal: "Aide interactive", menuPlus: "Aide", barreLaterale: "Aide" },
  }),
  enPreparation({
    ecran: "apropos",
    titreDefaut: "À propos",
    ...ECRAN_SECONDAIRE,
    menu: { icone: "info", menuPrincipal: "À propos", menuPlus: "À propos", barreLaterale: "À propos" },
  }),
];
