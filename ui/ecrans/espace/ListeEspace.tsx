// The list view: indicator cards, search box, status filter and add button, the grouped delete of
// the selection, then the table (or what stands in for it while loading or when nothing shows).
import { useCallback, useMemo, useRef, type ReactNode } from "react";
import { BarreAlignement } from "../../documents/composants/BarreAlignement";
import { cleCellule } from "../../documents/modele/disposition";
import type { DocumentsModule } from "./useDocumentsModule";
import { formaterMontant } from "../../socle/commun/formats";
import { Icone } from "../../socle/commun/Icone";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import type { Permissions } from "../../socle/registres/roles";
import { champStatut, FILTRE_TOUS, triApresClic } from "./espace-logique";
import { TableEnregistrements, type AlignementCellules } from "./TableEnregistrements";
import type { Liste } from "./useListe";

interface Proprietes {
  module: ModuleDefinition;
  devise: string;
  permissions: Permissions;
  liste: Liste;
  chargement: boolean;
  /** No record at all (before search and filter). */
  vide: boolean;
  ouvrirNouveau(): void;
  ouvrirFiche(record: Valeurs): void;
  ouvrirEdition(record: Valeurs): void;
  demanderSuppression(ids: string[], libelle: string): void;
  /** Documents: the selection's PDF and the table's alignment tools. */
  docs?: DocumentsModule;
}

export function ListeEspace({ module, devise, permissions, liste: l, chargement, vide, ouvrirNouveau, ouvrirFiche, ouvrirEdition, demanderSuppression, docs }: Proprietes) {
  const { liste, affiches, selection } = l;
  const statut = champStatut(module);

  // The table's row callbacks keep their identity, so that its memoised rows are not drawn again.
  const actions = useRef({ ouvrirFiche, ouvrirEdition });
  actions.current = { ouvrirFiche, ouvrirEdition };
  const surOuvrir = useCallback((e: Valeurs) => actions.current.ouvrirFiche(e), []);
  const surModifier = useCallback((e: Valeurs) => actions.current.ouvrirEdition(e), []);

  // The alignment callbacks as one stable object, so that the memoised rows are drawn again only
  // when a style, the target or the mode changes.
  const al = docs?.alignement;
  const cibler = useRef(al);
  cibler.current = al;
  const mode = al?.mode ?? false;
  const styleEntete = al?.styleEntete;
  const styleCellule = al?.styleCellule;
  const estCible = al?.estCible;
  const cellules = al?.disposition.cellules;
  const alignement = useMemo<AlignementCellules | undefined>(
    () =>
      styleEntete && styleCellule && estCible
        ? {
            mode,
            styleEntete,
            styleCellule,
            estCible,
            ciblerEntete: (cle) => cibler.current?.ciblerEntete(cle),
            ciblerCellule: (id, cle) => cibler.current?.ciblerCellule(id, cle),
            celluleAjustee: cellules ? (id, cle) => Object.hasOwn(cellules, cleCellule(id, cle)) : undefined,
            aucuneCelluleAjustee: cellules !== undefined && Object.keys(cellules).length === 0,
          }
        : undefined,
    [mode, styleEntete, styleCellule, estCible, cellules],
  );

  // The indicator values change with the shown records only (not at every render of the list).
  const valeursIndicateurs = useMemo(() => module.indicateurs.map((ind) => ind.formule(l.base)), [module, l.base]);

  let contenu: ReactNode;
  if (chargement) {
    contenu = <p className="espace-etat">Chargement des données locales...</p>;
  } else if (affiches.length === 0 && vide) {
    contenu = (
      <div className="espace-etat carte">
        <p>Aucun élément enregistré dans {module.nom}.</p>
        {permissions.peutEcrire && (
          <button type="button" className="bouton primaire" onClick={ouvrirNouveau}>
            Créer le premier élément
          </button>
        )}
      </div>
    );
  } else if (affiches.length === 0) {
    contenu = (
      <div className="espace-etat carte">
        <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
        <button type="button" className="bouton secondaire" onClick={() => l.changerListe({ recherche: "", filtreStatut: FILTRE_TOUS })}>
          Effacer les filtres
        </button>
      </div>
    );
  } else {
    contenu = (
      <>
        {docs?.alignement.mode && <BarreAlignement {...docs.alignement.barre} />}
        <TableEnregistrements
          module={module}
          devise={devise}
          affiches={affiches}
          selection={selection}
          triColonne={liste.triColonne}
          triSens={liste.triSens}
          peutEcrire={permissions.peutEcrire}
          onTri={(cle) => {
            const tri = triApresClic(liste.triColonne, liste.triSens, cle);
            l.changerListe({ triColonne: tri.colonne, triSens: tri.sens });
          }}
          onBasculer={l.basculer}
          onBasculerTout={l.basculerTout}
          onOuvrir={surOuvrir}
          onModifier={surModifier}
          alignement={alignement}
        />
      </>
    );
  }

  return (
    <>
      <div className="espace-indicateurs">
        {module.indicateurs.map((ind, i) => {
          const v = valeursIndicateurs[i];
          return (
            <div key={ind.libelle} className="indicateur">
              <span className="indicateur-libelle">{ind.libelle}</span>
              <span className="indicateur-valeur">{ind.estMontant ? formaterMontant(v, devise) : String(v)}</span>
            </div>
          );
        })}
      </div>
      <div className="espace-barre">
        <div className="espace-recherche">
          <Icone nom="recherche" />
          <input
            type="search"
            placeholder="Rechercher…"
            aria-label={`Rechercher dans ${module.nom}`}
            value={liste.recherche}
            onChange={(e) => l.changerListe({ recherche: e.target.value })}
          />
        </div>
        {statut && (statut.options?.length ?? 0) > 0 && (
          <select className="espace-filtre" aria-label="Filtrer par statut" value={liste.filtreStatut} onChange={(e) => l.changerListe({ filtreStatut: e.target.value })}>
            <option value={FILTRE_TOUS}>Tous</option>
            {statut.options?.map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
          </select>
        )}
        {permissions.peutEcrire && (
          <button type="button" className="bouton primaire bouton-ajouter" aria-label={`Ajouter ${module.objetCentral}`} title={`Ajouter ${module.objetCentral}`} onClick={ouvrirNouveau}>
            <Icone nom="ajouter" />
          </button>
        )}
      </div>
      {selection.size > 0 && (permissions.peutSupprimer || docs) && (
        <div className="espace-selection">
          {permissions.peutSupprimer && (
            <button type="button" className="bouton destructif" onClick={() => demanderSuppression([...selection], `${selection.size} élément(s) sélectionné(s)`)}>
              <Icone nom="corbeille" />
              <span>Supprimer ({selection.size})</span>
            </button>
          )}
          {docs && (
            <button type="button" className="bouton secondaire" disabled={docs.occupe} onClick={() => void docs.exporterSelection()}>
              <Icone nom="document" />
              <span>Exporter PDF sélection</span>
            </button>
          )}
        </div>
      )}
      {contenu}
    </>
  );
}
