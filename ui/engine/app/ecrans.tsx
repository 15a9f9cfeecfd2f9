// Which component draws each screen, and what it receives. One place to swap a screen in.
import type { ReactNode } from "react";
import { descripteur, type Ecran } from "../commun/constantes";
import { Accueil, type ProprietesAccueil } from "../accueil/Accueil";
import { EcranJournal } from "../journal/EcranJournal";
import type { ProprietesEcranModule } from "../espace/types";
import { EspaceModule } from "../espace/EspaceModule";

export interface ProprietesEcrans {
  accueil: ProprietesAccueil;
  module: ProprietesEcranModule;
}

/** Heading of a screen whose content comes later. */
export function EcranEnPreparation({ ecran }: { ecran: Ecran }) {
  return (
    <div className="ecran-attente">
      <h1 className="ecran-titre">{descripteur(ecran).titreDefaut}</h1>
    </div>
  );
}

/** Stand-in for the module workspace: it receives exactly what the workspace will. */
export function EcranModuleProvisoire({ config }: ProprietesEcranModule) {
  return (
    <div className="ecran-attente">
      <h1 className="ecran-titre">{config.nom}</h1>
    </div>
  );
}

export function rendreEcran(ecran: Ecran, p: ProprietesEcrans): ReactNode {
  switch (ecran) {
    case "accueil":
      return <Accueil {...p.accueil} />;
    case "module":
      return <EspaceModule key={p.module.config.id} {...p.module} />;
    case "journal":
      return <EcranJournal />;
    default:
      return <EcranEnPreparation ecran={ecran} />;
  }
}
