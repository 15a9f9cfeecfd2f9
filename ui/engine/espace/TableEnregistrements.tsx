// The list table of a module: a check-box column, the module's first six columns and the actions.
// Every shown record is a row of one table; only the rows near the viewport are drawn, the others
// are replaced by spacers of the same height, so that thousands of rows stay fast to show.
import { memo, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import type { FieldDefinition, ModuleDefinition, Valeurs } from "../catalogue";
import { formaterMontant } from "../formats";
import { couleurBadge, estChampMontant, libelleEntete, referenceEnregistrement, toutEstSelectionne, type SensTri } from "../espace-logique";
import { Icone } from "../shell/Icone";

export const HAUTEUR_LIGNE_PX = 48;
const MARGE_LIGNES = 12;
/** The list shows at most the first six columns of a module. */
export const COLONNES_MAX = 6;
const LARGEUR_BADGE_EXEMPLE = 72;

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
}

export function Badge({ statut }: { statut: unknown }) {
  const texte = String(statut ?? "");
  return <span className={`badge-statut badge-${couleurBadge(texte)}`}>{texte}</span>;
}

/** Column width in px: by type, widened so that the header label and its sort mark fit. */
function largeurColonne(champ: FieldDefinition | undefined): number {
  if (!champ) return 180;
  let largeur = champ.court ? 160 : 230;
  if (champ.type === "date") largeur = 118;
  else if (champ.type === "statut") largeur = 200;
  else if (estChampMontant(champ) || champ.type === "entier" || champ.type === "decimal") largeur = 124;
  else if (champ.type === "select") largeur = 240;
  return Math.max(largeur, Math.min(280, Math.round((champ.libelle.length + 6) * 8 + 28)));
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
}

const Ligne = memo(function Ligne({ module, colonnes, champs, devise, e, coche, peutEcrire, onBasculer, onOuvrir, onModifier }: ProprietesLigne) {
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
        return (
          <td key={cle} className={montant ? "nombre" : undefined} title={texte}>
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
  const largeurs = [44, ...champs.map((c, i) => largeurColonne(c) + (i === 0 && avecExemples ? LARGEUR_BADGE_EXEMPLE : 0)), p.peutEcrire ? 150 : 104];
  const largeurTotale = largeurs.reduce((s, l) => s + l, 0);
  const debut = Math.min(fenetre.debut, n);
  const fin = Math.min(fenetre.fin, n);
  const nbColonnes = largeurs.length;

  return (
    <div className="table-cadre">
      <table className="table-enregistrements" style={{ "--largeur-table": `${largeurTotale}px` } as CSSProperties}>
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
                <th key={cle} aria-sort={trie ? (p.triSens === "asc" ? "ascending" : "descending") : undefined}>
                  <button type="button" className="entete-tri" title="Cliquer pour trier (double-clic pour aligner)" onClick={() => p.onTri(cle)}>
                    {libelleEntete(libelle, cle, p.triColonne, p.triSens)}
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
