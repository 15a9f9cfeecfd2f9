// The list table of a module: a check-box column, the module's first six columns and the actions.
// Every shown record is a row of one table; only the rows near the viewport are drawn (see
// useFenetreLignes), the column widths follow the rules of largeurs-colonnes.
import { useMemo, useRef, type CSSProperties } from "react";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { colonnesTableau } from "../../socle/registres/catalogue-regles";
import { libelleEntete, toutEstSelectionne, type SensTri } from "./espace-logique";
import { CLASSE_TABLE_ALIGNEE } from "../../documents/composants/useAlignementTableau";
import { PADDING_CELLULE, genreColonne, largeurBadge, largeursCles, largeursTable, paddingHorizontal } from "./largeurs-colonnes";
import { HAUTEUR_LIGNE_PX, useFenetreLignes } from "./useFenetreLignes";
import { useCadreTable } from "./useCadreTable";
import { useDebordsColonnes } from "./useDebordsColonnes";
import { LigneEnregistrement, type AlignementCellules } from "./LigneEnregistrement";

export type { AlignementCellules } from "./LigneEnregistrement";

interface Proprietes {
  module: ModuleDefinition;
  devise: string;
  affiches: readonly Valeurs[];
  selection: ReadonlySet<string>;
  triColonne: string;
  triSens: SensTri;
  peutEcrire: boolean;
  onTri: (cle: string) => void;
  onBasculer: (id: string) => void;
  onBasculerTout: () => void;
  onOuvrir: (e: Valeurs) => void;
  onModifier: (e: Valeurs) => void;
  /** Cell alignment: resolved styles, the targeted cell and the targeting clicks (none: default styles). */
  alignement?: AlignementCellules;
}

/** The header label, its sort mark kept on one line with itself. */
function EnteteLibelle({ texte }: { texte: string }) {
  const marque = / \[(A-Z|Z-A)\]$/.exec(texte);
  if (!marque) return <>{texte}</>;
  return (
    <>
      {texte.slice(0, marque.index)} <span className="marque-tri">{marque[0].slice(1)}</span>
    </>
  );
}

export function TableEnregistrements(p: Proprietes) {
  const { module, affiches } = p;
  const corps = useRef<HTMLTableSectionElement>(null);
  const cadre = useRef<HTMLDivElement>(null);
  const n = affiches.length;
  const { debut, fin } = useFenetreLignes(corps, n);

  const colonnes = useMemo(() => colonnesTableau(module), [module]);
  const champs = useMemo(() => colonnes.map((cle) => module.champs.find((c) => c.cle === cle)), [module, colonnes]);
  // The first column makes room for the "EXEMPLE" badge when example records are shown.
  const avecExemples = useMemo(() => affiches.some((e) => e.est_exemple === true), [affiches]);
  const { largeurCadre, polices } = useCadreTable(cadre);
  const genres = useMemo(() => champs.map((c, i) => genreColonne(c, i === 0)), [champs]);
  const debords = useDebordsColonnes(corps, genres, module.id);
  // Key-fact columns are at least as wide as their longest value among the shown records.
  const cles = useMemo(
    () => largeursCles(affiches, { moduleId: module.id, colonnes, champs, genres, devise: p.devise, polices }),
    [module.id, genres, affiches, champs, colonnes, p.devise, polices],
  );
  // Cells and headers laid out by the alignment tools may carry more side padding than the
  // table's own: their columns widen by the difference so that nothing they hold gets cut.
  // A cell's padding only changes with the alignment tools: kept per column and record while they
  // stay the same, so that a key in the search box does not resolve every cell's style again.
  const paddingsCellules = useMemo(() => (p.alignement ? colonnes.map(() => new Map<string, number>()) : []), [colonnes, p.alignement]);
  const surplusPadding = useMemo(
    () =>
      colonnes.map((cle, i) => {
        const a = p.alignement;
        if (!a) return 0;
        const connus = paddingsCellules[i];
        let max = paddingHorizontal(a.styleEntete(cle).padding);
        let colonneVue = false;
        // No cell with a setting of its own: every body cell of the column takes its style.
        const lignes = a.aucuneCelluleAjustee ? affiches.slice(0, 1) : affiches;
        for (const e of lignes) {
          const id = String(e.id);
          const propre = a.celluleAjustee?.(id, cle) ?? true;
          // The cells without a setting of their own all take the column's style: one of them tells it.
          if (!propre && colonneVue) continue;
          if (!propre) colonneVue = true;
          let padding = connus.get(id);
          if (padding === undefined) connus.set(id, (padding = paddingHorizontal(a.styleCellule(id, cle).padding)));
          if (padding > max) max = padding;
        }
        return 2 * Math.max(0, max - PADDING_CELLULE);
      }),
    [colonnes, affiches, p.alignement, paddingsCellules],
  );
  const { largeurs, badgeAuDessus, statutsReplies } = largeursTable({
    champs,
    genres,
    entetes: champs.map((c, i) => libelleEntete(c?.libelle ?? colonnes[i], colonnes[i], p.triColonne, p.triSens)),
    largeursCles: cles.largeurs,
    largeursClesRepliees: cles.repliees,
    surplusPadding,
    debords,
    largeurBadge: largeurBadge(avecExemples, polices),
    largeurCadre,
    peutEcrire: p.peutEcrire,
    polices,
  });
  const largeurTotale = largeurs.reduce((s, l) => s + l, 0);
  const nbColonnes = largeurs.length;

  return (
    <div className="table-cadre" ref={cadre}>
      <table
        className={`table-enregistrements${p.alignement ? ` ${CLASSE_TABLE_ALIGNEE}` : ""}`}
        data-badge-au-dessus={badgeAuDessus || undefined}
        data-statuts-replies={statutsReplies || undefined}
        style={{ "--largeur-table": `${largeurTotale}px` } as CSSProperties}
      >
        <colgroup>
          {largeurs.map((l, i) => (
            <col key={i} style={{ width: l }} />
          ))}
        </colgroup>
        <thead>
          <tr>
            <th className="col-case">
              <input type="checkbox" aria-label="Tout sélectionner" checked={toutEstSelectionne(p.selection, affiches)} onChange={p.onBasculerTout} />
            </th>
            {colonnes.map((cle, i) => {
              const libelle = champs[i]?.libelle ?? cle;
              const trie = cle === p.triColonne;
              return (
                <th
                  key={cle}
                  aria-sort={trie ? (p.triSens === "asc" ? "ascending" : "descending") : undefined}
                  style={p.alignement?.styleEntete(cle)}
                  onDoubleClick={p.alignement ? () => p.alignement?.ciblerEntete(cle) : undefined}
                >
                  <button type="button" className="entete-tri" title="Cliquer pour trier (double-clic pour aligner)" onClick={() => p.onTri(cle)}>
                    <EnteteLibelle texte={libelleEntete(libelle, cle, p.triColonne, p.triSens)} />
                  </button>
                </th>
              );
            })}
            <th className="col-actions">Actions</th>
          </tr>
        </thead>
        <tbody ref={corps}>
          {debut > 0 && (
            <tr className="ligne-espace" aria-hidden="true" style={{ height: debut * HAUTEUR_LIGNE_PX }}>
              <td colSpan={nbColonnes} />
            </tr>
          )}
          {affiches.slice(debut, fin).map((e) => (
            <LigneEnregistrement
              key={String(e.id)}
              module={module}
              colonnes={colonnes}
              champs={champs}
              devise={p.devise}
              e={e}
              coche={p.selection.has(String(e.id))}
              peutEcrire={p.peutEcrire}
              onBasculer={p.onBasculer}
              onOuvrir={p.onOuvrir}
              onModifier={p.onModifier}
              alignement={p.alignement}
            />
          ))}
          {fin < n && (
            <tr className="ligne-espace" aria-hidden="true" style={{ height: (n - fin) * HAUTEUR_LIGNE_PX }}>
              <td colSpan={nbColonnes} />
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}
