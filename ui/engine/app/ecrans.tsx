// The screen registry: every screen of the application, in menu order. A feature folder exports its
// entry (see shell/ecran.ts); adding a screen is that file and one line here.
import { ecranEquipe } from "../../access/equipe/ecran";
import { ecranFormation } from "../../documents/formation/ecran";
import { ecranParametres } from "../../documents/parametres/ecran";
import { ecranAccueil } from "../accueil/ecran";
import { ecranModule } from "../espace/ecran";
import { ecranJournal } from "../journal/ecran";
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../shell/ecran";
import { enPreparation } from "../shell/EcranEnPreparation";

export const ECRANS: readonly EntreeEcran[] = [
  ecranAccueil,
  ecranModule,
  ecranParametres,
  ecranEquipe,
  ecranJournal,
  ecranFormation,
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
