// Screens whose content comes later: the registry entry draws the screen's heading only.
import type { EntreeEcran } from "./ecran";

function titre(titreDefaut: string) {
  return function EcranEnPreparation() {
    return (
      <div className="ecran-attente">
        <h1 className="ecran-titre">{titreDefaut}</h1>
      </div>
    );
  };
}

/** The entry of a screen not built yet: everything but the component, which shows its title. */
export function enPreparation(entree: Omit<EntreeEcran, "Composant">): EntreeEcran {
  return { ...entree, Composant: titre(entree.titreDefaut) };
}
