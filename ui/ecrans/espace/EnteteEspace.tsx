// The workspace's top: outside the list, the phone context bar; the module's heading with its
// count; the list tools (a drawer on phones) or, outside the list, "Retour à la liste".
import type { ReactNode } from "react";
import { Icone } from "../../socle/commun/Icone";
import type { ModuleDefinition } from "../../socle/registres/catalogue-types";
import type { VueModule } from "../../socle/shell/ecran";

interface Proprietes {
  module: ModuleDefinition;
  vue: VueModule;
  enEdition: boolean;
  sousTitre: string;
  outilsOuverts: boolean;
  basculerOutils(): void;
  outils: ReactNode;
  quitter(): void;
}

export function EnteteEspace({ module, vue, enEdition, sousTitre, outilsOuverts, basculerOutils, outils, quitter }: Proprietes) {
  const titreContexte = vue === "formulaire" ? `${enEdition ? "Modifier" : "Nouveau"} · ${module.objetCentral}` : `Fiche · ${module.objetCentral}`;
  return (
    <>
      {vue !== "liste" && (
        <div className="espace-contexte">
          <button type="button" className="contexte-action" onClick={quitter}>
            <Icone nom="chevron-gauche" />
            <span>Retour</span>
          </button>
          <span className="espace-contexte-titre">{titreContexte}</span>
          <button type="button" className="contexte-action" onClick={quitter}>
            {vue === "formulaire" ? "Annuler" : "Fermer"}
          </button>
        </div>
      )}

      <div className="espace-tete">
        <div className="espace-titres">
          <h1 className="espace-titre">{module.nom}</h1>
          <p className="espace-compte">{sousTitre}</p>
        </div>
        {vue === "liste" ? (
          <div className="espace-outils-zone">
            <button type="button" className="bouton secondaire bouton-outils" aria-expanded={outilsOuverts} onClick={basculerOutils}>
              {outilsOuverts ? "Outils ▴" : "Outils ▾"}
            </button>
            <div className={`espace-outils${outilsOuverts ? " ouvert" : ""}`}>{outils}</div>
          </div>
        ) : (
          <button type="button" className="bouton secondaire bouton-retour-liste" onClick={quitter}>
            <Icone nom="liste" />
            <span>Retour à la liste</span>
          </button>
        )}
      </div>
    </>
  );
}
