// The screen registry: every screen of the application, in menu order. A feature folder exports its
// entry (see shell/ecran.ts); adding a screen is that file and one line here.
import { ecranEquipe } from "../ecrans/equipe/ecran";
import { ecranFormation } from "../ecrans/formation/ecran";
import { ecranParametres } from "../ecrans/parametres/ecran";
import { ecranAide, ecranAPropos } from "../ecrans/aide/ecran";
import { ecranAccueil } from "../ecrans/accueil/ecran";
import { ecranCalendrier } from "../ecrans/calendrier/ecran";
import { ecranCourbes } from "../ecrans/croissance/ecran";
import { ecranModule } from "../ecrans/espace/ecran";
import { ecranJournal } from "../ecrans/journal/ecran";
import type { EntreeEcran } from "../socle/shell/ecran";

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
