// The offline help screen: a getting-started page and one guide page per module.
import { useState } from "react";
import { nomCourtModule } from "../../socle/registres/catalogue";
import type { ModuleDefinition } from "../../socle/registres/catalogue-types";
import { APPLICATION } from "../../socle/commun/constantes";
import { Icone } from "../../socle/commun/Icone";
import { PRISE_EN_MAIN, pageModule } from "./aide";
import { NUMERO_ASSISTANCE } from "./editeur";
import "./aide.css";

export interface ProprietesEcranAide {
  catalogue: readonly ModuleDefinition[];
  onOuvrirModule: (moduleId: string) => void;
  onOuvrirFormation: () => void;
  /** A further button on a module's page, by module id (the growth charts on the growth module's page). */
  actionsModule?: { readonly [moduleId: string]: ActionModule };
}

export interface ActionModule {
  libelle: string;
  icone: string;
  action: () => void;
}

const PRISE_EN_MAIN_ID = "";

function PageModule({ module, onOuvrir, autre }: { module: ModuleDefinition; onOuvrir: () => void; autre?: ActionModule }) {
  const page = pageModule(module);
  return (
    <section className="carte aide-module" aria-label={page.titre}>
      <h2 className="section-titre">{page.titre}</h2>
      <p className="aide-objet">{page.objet}</p>
      <ol className="aide-etapes">
        {page.etapes.map((etape) => (
          <li key={etape}>{etape}</li>
        ))}
      </ol>
      <div className="aide-actions">
        <button type="button" className="bouton primaire" onClick={onOuvrir}>
          <Icone nom={module.icone} />
          <span>{page.bouton}</span>
        </button>
        {autre && (
          <button type="button" className="bouton secondaire" onClick={autre.action}>
            <Icone nom={autre.icone} />
            <span>{autre.libelle}</span>
          </button>
        )}
      </div>
    </section>
  );
}

export function EcranAide({ catalogue, onOuvrirModule, onOuvrirFormation, actionsModule }: ProprietesEcranAide) {
  const [page, setPage] = useState(PRISE_EN_MAIN_ID);
  const module = catalogue.find((m) => m.id === page);
  return (
    <div className="aide-ecran">
      <section className="carte aide-tete">
        <h1 className="ecran-titre">Aide interactive hors ligne — {APPLICATION.nom}</h1>
        <p className="aide-ligne">
          Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : <span className="aide-numero">{NUMERO_ASSISTANCE}</span>
        </p>
        <div>
          <button type="button" className="bouton primaire" onClick={onOuvrirFormation}>
            <Icone nom="formation" />
            <span>Ouvrir la Formation</span>
          </button>
        </div>
      </section>

      <nav className="aide-pages" aria-label="Pages de l'aide">
        <button type="button" className="aide-page" aria-pressed={!module} onClick={() => setPage(PRISE_EN_MAIN_ID)}>
          <Icone nom="aide" />
          <span>Prise en main</span>
        </button>
        {catalogue.map((m) => (
          <button key={m.id} type="button" className="aide-page" aria-pressed={module?.id === m.id} onClick={() => setPage(m.id)}>
            <Icone nom={m.icone} />
            <span>{nomCourtModule(m)}</span>
          </button>
        ))}
      </nav>

      {module ? (
        <PageModule module={module} onOuvrir={() => onOuvrirModule(module.id)} autre={actionsModule?.[module.id]} />
      ) : (
        <div className="aide-cartes">
          {PRISE_EN_MAIN.map((carte, i) => (
            <section key={carte.titre} className="carte aide-carte">
              <h2 className="section-titre">{`${i + 1}. ${carte.titre}`}</h2>
              <p>
                {carte.texte.map((partie, j) => (partie.gras ? <strong key={j}>{partie.texte}</strong> : <span key={j}>{partie.texte}</span>))}
              </p>
            </section>
          ))}
        </div>
      )}
    </div>
  );
}
