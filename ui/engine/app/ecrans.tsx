// The screen registry: every screen of the application, in menu order. A feature folder exports its
// entry (see shell/ecran.ts); adding a screen is that file and one line here.
import { ecranEquipe } from "../../access/equipe/ecran";
import { ecranFormation } from "../../documents/formation/ecran";
import { ecranParametres } from "../../documents/parametres/ecran";
import { ecranAide, ecranAPropos } from "../../documents/aide/ecran";
import { ecranAccueil } from "../accueil/ecran";
import { ecranCalendrier } from "../calendrier/ecran";
import { ecranCourbes } from "../croissance/ecran";
import { ecranModule } from "../espace/ecran";
import { ecranJournal } from "../journal/ecran";
import type { EntreeEcran } from "../shell/ecran";

export const ECRANS: readonly EntreeEcran[] = [
  ecranAccueil,
  ecranModule,
  ecranParametres,
  ecranEquipe,
  ecranJournal,
  ecranFormation,
  ecranAide,
  ecranAPropos,
  ecranCourbes,
  ecranCalendrier,
];
