// The list table of a module: a check-box column, the module's first six columns and the actions.
// Every shown record is a row of one table; only the rows near the viewport are drawn, the others
// are replaced by spacers of the same height, so that thousands of rows stay fast to show.
import { memo, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import type { FieldDefinition, ModuleDefinition, Valeurs } from "../registres/catalogue";
import { formaterMontant } from "../commun/formats";
import { couleurBadge, estChampMontant, libelleEntete, referenceEnregistrement, toutEstSelectionne, type SensTri } from "./espace-logique";
import { Icone } from "../commun/Icone";
import { CLASSE_CELLULE_CIBLE, CLASSE_TABLE_ALIGNEE } from "../../documents/composants/useAlignementTableau";

export const HAUTEUR_LIGNE_PX = 48;
const MARGE_LIGNES = 12;
/** The list shows at most the first six columns of a module. */
export const COLONNES_MAX = 6;
const LARGEUR_BADGE_EXEMPLE = 72;
/** Left and right padding of a cell, as in the style sheet. */
const PADDING_CELLULE = 8;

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

/** What the table needs of the list's alignment tools. */
export interface AlignementCellules {
  mode: boolean;
  styleEntete: (cle: string) => CSSProperties;
  styleCellule: (idEnregistrement: string, cle: string) => CSSProperties;
  estCible: (idEnregistrement: string, cle: string) => boolean;
  ciblerEntete: (cle: string) => void;
  ciblerCellule: (idEnregistrement: string, cle: string) => void;
}

export function Badge({ statut }: { statut: unknown }) {
  const texte = String(statut ?? "");
  return <span className={`badge-statut badge-${couleurBadge(texte)}`}>{texte}</span>;
}

/** Preferred column width in px: by type, widened so that the header label and its sort mark fit on one line. */
function largeurColonne(champ: FieldDefinition | undefined): number {
  if (!champ) return 180;
  let largeur = champ.court ? 160 : 230;
  if (champ.type === "date") largeur = 118;
  else if (champ.type === "statut") largeur = 200;
  else if (estChampMontant(champ) || champ.type === "entier" || champ.type === "decimal") largeur = 124;
  else if (champ.type === "select") largeur = 240;
  return Math.max(largeur, Math.min(280, Math.round((champ.libelle.length + 6) * 8 + 28)));
}

/** Width in px of a header label of `texte` wrapped on its words to two lines at most (bold, about 8 px a character). */
export function largeurEnteteDeuxLignes(texte: string): number {
  const mots = texte.split(/\s+/).filter(Boolean);
  let caracteres = texte.length;
  for (let k = 1; k < mots.length; k++) {
    caracteres = Math.min(caracteres, Math.max(mots.slice(0, k).join(" ").length, mots.slice(k).join(" ").length));
  }
  return caracteres * 8 + 2 * PADDING_CELLULE + 2;
}

/** Narrowest column width in px: a date or an amount still shows whole, the header on two lines at most. */
function largeurMinimale(champ: FieldDefinition | undefined, entete: string): number {
  let largeur = champ?.court ? 110 : 130;
  if (champ?.type === "date") largeur = 100;
  else if (champ && estChampMontant(champ)) largeur = 112;
  else if (champ?.type === "entier" || champ?.type === "decimal") largeur = 92;
  else if (champ?.type === "statut") largeur = 110;
  else if (champ?.type === "select") largeur = 130;
  return Math.max(largeur, largeurEnteteDeuxLignes(entete));
}

/**
 * Widths of the module columns for a frame of `cadre` px of which `fixe` px go to the check-box and
 * action columns. Wide enough: the preferred widths (the table then stretches to the frame). Too
 * narrow for the preferred widths: every column gives up part of its slack towards its minimum, so
 * that the table fills the frame exactly. Narrower than the minimums: the minimums, and the frame
 * scrolls sideways.
 */
export function repartirLargeurs(preferees: readonly number[], minimales: readonly number[], fixe: number, cadre: number | null): number[] {
  const disponible = cadre === null ? Infinity : cadre - fixe;
  const totalPrefere = preferees.reduce((s, l) => s + l, 0);
  const totalMinimal = minimales.reduce((s, l) => s + l, 0);
  if (disponible >= totalPrefere) return [...preferees];
  if (disponible <= totalMinimal) return [...minimales];
  const part = (disponible - totalMinimal) / (totalPrefere - totalMinimal);
  return preferees.map((p, i) => Math.floor(minimales[i] + (p - minimales[i]) * part));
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

function texteCellule(champ: FieldDefinition | undefined, valeur: unknown, devise: string): string {
  if (champ && estChampMontant(champ)) return formaterMontant(valeur, devise);
  return valeur === undefined || valeur === null ? "" : String(valeur);
}

interface ProprietesLigne {
  module: ModuleDefinition;
  colonnes: readonly string[];
  champs: readonly (FieldDefinition | undefined)[];
  devise: string;
  e: Valeurs;
  coche: boolean;
  peutEcrire: boolean;
  onBasculer: (id: string) => void;
  onOuvrir: (e: Valeurs) => void;
  onModifier: (e: Valeurs) => void;
  alignement?: AlignementCellules;
}

const Ligne = memo(function Ligne({ module, colonnes, champs, devise, e, coche, peutEcrire, onBasculer, onOuvrir, onModifier, alignement }: ProprietesLigne) {
  const id = String(e.id);
  return (
    <tr className={coche ? "selectionnee" : undefined} data-id={id}>
      <td className="col-case">
        <input type="checkbox" checked={coche} aria-label={`Sélectionner ${referenceEnregistrement(module, e)}`} onChange={() => onBasculer(id)} />
      </td>
      {colonnes.map((cle, i) => {
        const champ = champs[i];
        const valeur = e[cle];
        const texte = texteCellule(champ, valeur, devise);
        const montant = champ !== undefined && (estChampMontant(champ) || champ.type === "entier" || champ.type === "decimal");
        const classes = [montant ? "nombre" : "", alignement?.estCible(id, cle) ? CLASSE_CELLULE_CIBLE : ""].filter(Boolean).join(" ");
        return (
          <td
            key={cle}
            className={classes || undefined}
            title={texte}
            style={alignement?.styleCellule(id, cle)}
            onClick={alignement?.mode ? () => alignement.ciblerCellule(id, cle) : undefined}
          >
            {i === 0 && e.est_exemple === true && <span className="badge-exemple">EXEMPLE</span>}
            {champ?.type === "statut" ? texte ? <Badge statut={valeur} /> : null : texte}
          </td>
        );
      })}
      <td className="col-actions">
        <button type="button" className="bouton-ligne" onClick={() => onOuvrir(e)}>
          Ouvrir
        </button>
        {peutEcrire && (
          <button type="button" className="bouton-ligne bouton-icone" aria-label="Modifier" title="Modifier" onClick={() => onModifier(e)}>
            <Icone nom="crayon" />
          </button>
        )}
      </td>
    </tr>
  );
});

export function TableEnregistrements(p: Proprietes) {
  const { module, affiches } = p;
  const corps = useRef<HTMLTableSectionElement>(null);
  const n = affiches.length;
  const [fenetre, setFenetre] = useState({ debut: 0, fin: Math.min(n, 40) });

  useLayoutEffect(() => {
    const calculer = () => {
      const el = corps.current;
      if (!el) return;
      const haut = el.getBoundingClientRect().top;
      const hauteurVue = window.innerHeight || document.documentElement.clientHeight;
      const debut = Math.max(0, Math.min(n, Math.floor(-haut / HAUTEUR_LIGNE_PX) - MARGE_LIGNES));
      const fin = Math.max(debut, Math.min(n, Math.ceil((hauteurVue - haut) / HAUTEUR_LIGNE_PX) + MARGE_LIGNES));
      setFenetre((f) => (f.debut === debut && f.fin === fin ? f : { debut, fin }));
    };
    calculer();
    window.addEventListener("scroll", calculer, { passive: true, capture: true });
    window.addEventListener("resize", calculer);
    return () => {
      window.removeEventListener("scroll", calculer, { capture: true });
      window.removeEventListener("resize", calculer);
    };
  }, [n]);

  const colonnes = useMemo(() => module.colonnes.slice(0, COLONNES_MAX), [module]);
  const champs = useMemo(() => colonnes.map((cle) => module.champs.find((c) => c.cle === cle)), [module, colonnes]);
  // The first column makes room for the "EXEMPLE" badge when example records are shown.
  const avecExemples = useMemo(() => affiches.some((e) => e.est_exemple === true), [affiches]);
  const cadre = useRef<HTMLDivElement>(null);
  const [largeurCadre, setLargeurCadre] = useState<number | null>(null);
  useLayoutEffect(() => {
    const el = cadre.current;
    if (!el) return;
    const mesurer = () => setLargeurCadre(el.clientWidth > 0 ? el.clientWidth : null);
    mesurer();
    if (typeof ResizeObserver === "undefined") {
      window.addEventListener("resize", mesurer);
      return () => window.removeEventListener("resize", mesurer);
    }
    const observateur = new ResizeObserver(mesurer);
    observateur.observe(el);
    return () => observateur.disconnect();
  }, []);
  const badge = (i: number) => (i === 0 && avecExemples ? LARGEUR_BADGE_EXEMPLE : 0);
  const largeurCase = 40;
  const largeurActions = p.peutEcrire ? 136 : 96;
  const largeursModule = repartirLargeurs(
    champs.map((c, i) => largeurColonne(c) + badge(i)),
    champs.map((c, i) => largeurMinimale(c, libelleEntete(c?.libelle ?? colonnes[i], colonnes[i], p.triColonne, p.triSens)) + badge(i)),
    largeurCase + largeurActions,
    largeurCadre,
  );
  const largeurs = [largeurCase, ...largeursModule, largeurActions];
  const largeurTotale = largeurs.reduce((s, l) => s + l, 0);
  const debut = Math.min(fenetre.debut, n);
  const fin = Math.min(fenetre.fin, n);
  const nbColonnes = largeurs.length;

  return (
    <div className="table-cadre" ref={cadre}>
      <table className={`table-enregistrements${p.alignement ? ` ${CLASSE_TABLE_ALIGNEE}` : ""}`} style={{ "--largeur-table": `${largeurTotale}px` } as CSSProperties}>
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
            <Ligne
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
