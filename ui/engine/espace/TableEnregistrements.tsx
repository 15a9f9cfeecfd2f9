// The list table of a module: a check-box column, the module's first six columns and the actions.
// Every shown record is a row of one table; only the rows near the viewport are drawn, the others
// are replaced by spacers of the same height, so that thousands of rows stay fast to show.
import { memo, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import type { FieldDefinition, ModuleDefinition, Valeurs } from "../registres/catalogue-types";
import { formaterMontant } from "../commun/formats";
import { couleurBadge, estChampMontant, libelleEntete, referenceEnregistrement, toutEstSelectionne, type SensTri } from "./espace-logique";
import { Icone } from "../commun/Icone";
import { CLASSE_CELLULE_CIBLE, CLASSE_TABLE_ALIGNEE } from "../../documents/composants/useAlignementTableau";
import { colonnesTableau } from "../registres/catalogue-regles";

export const HAUTEUR_LIGNE_PX = 48;
const MARGE_LIGNES = 12;
const LARGEUR_BADGE_EXEMPLE = 72;
/** Frame width in px under which the "EXEMPLE" badge goes above the code. */
const CADRE_ETROIT = 480;
/** Narrowest column of a long text, which wraps on two lines. */
const LARGEUR_TEXTE_MINIMALE = 100;
/** Left and right padding of a cell, as in the style sheet. */
const PADDING_CELLULE = 8;
/** Most a column is widened by what its drawn cells show beyond their box. */
const DEBORD_MAX = 240;

/**
 * What a column shows: key facts (the code in the first column, dates, amounts and numbers, phone
 * numbers, statuses) are never cut, their column is as wide as their longest value; other texts
 * wrap on two lines at most, their full value in the cell's tooltip.
 */
export type GenreColonne = "code" | "date" | "montant" | "telephone" | "statut" | "texte";

export function genreColonne(champ: FieldDefinition | undefined, premiere: boolean): GenreColonne {
  if (premiere) return "code";
  if (!champ) return "texte";
  if (champ.type === "date") return "date";
  if (champ.type === "statut") return "statut";
  if (estChampMontant(champ) || champ.type === "entier" || champ.type === "decimal" || champ.type === "calcule") return "montant";
  if (/telephone|portable|mobile|(^|_)tel(_|$)/.test(champ.cle)) return "telephone";
  return "texte";
}

/** Fonts of the table, from the root font size (rem) and family. */
interface Polices {
  taille: number;
  famille: string;
}

let contexteMesure: OffscreenCanvasRenderingContext2D | null | undefined;
/** The font last given to the canvas: setting it again costs a parse of the CSS font. */
let policeCanvas = "";
/** Widths already measured, by CSS font then text: a list measures the same values at every key. */
const largeursMesurees = new Map<string, Map<string, number>>();
/** Texts remembered per font before that font's widths are forgotten. */
const LARGEURS_MAX_PAR_POLICE = 50_000;

// A font that finishes loading changes the widths of its texts.
if (typeof document !== "undefined") document.fonts?.addEventListener?.("loadingdone", () => largeursMesurees.clear());

/** Width in px of `texte` drawn in `police` (a CSS font); an estimate where the page cannot measure. */
export function largeurTexte(texte: string, police: { poids: number; taille: number; famille: string; espacement?: number }): number {
  if (contexteMesure === undefined) contexteMesure = typeof OffscreenCanvas === "undefined" ? null : new OffscreenCanvas(1, 1).getContext("2d");
  const espacement = (police.espacement ?? 0) * texte.length;
  if (!contexteMesure) return texte.length * police.taille * (police.poids >= 600 ? 0.66 : 0.6) + espacement;
  const css = `${police.poids} ${police.taille}px ${police.famille}`;
  let connues = largeursMesurees.get(css);
  if (!connues) largeursMesurees.set(css, (connues = new Map()));
  let largeur = connues.get(texte);
  if (largeur === undefined) {
    if (policeCanvas !== css) {
      contexteMesure.font = css;
      policeCanvas = css;
    }
    largeur = Math.ceil(contexteMesure.measureText(texte).width);
    if (connues.size >= LARGEURS_MAX_PAR_POLICE) connues.clear();
    connues.set(texte, largeur);
  }
  return largeur + espacement;
}

// The key-fact widths of each record object (records are replaced, never changed in place, when
// they are written again), for the columns, currency and fonts they were measured for: a key in
// the search box then only takes the largest of the shown records'.
const largeursParEnregistrement = new WeakMap<object, { signature: string; largeurs: number[] }>();

/** Widths of the key-fact cells of `e`, and of the longest word where the column is a text. */
function largeursClesEnregistrement(
  e: Valeurs,
  signature: string,
  genres: readonly GenreColonne[],
  champs: readonly (FieldDefinition | undefined)[],
  colonnes: readonly string[],
  devise: string,
  polices: Polices,
): number[] {
  const connue = largeursParEnregistrement.get(e);
  if (connue && connue.signature === signature) return connue.largeurs;
  const largeurs = genres.map((g, i) => {
    const texte = texteCellule(champs[i], e[colonnes[i]], devise);
    // A long text wraps between its words, never inside one: its column holds its longest word.
    if (g === "texte") return Math.max(0, ...texte.split(/\s+/).map((mot) => largeurTexte(mot, { poids: 400, taille: 0.9 * polices.taille, famille: polices.famille })));
    return largeurCleCellule(g, texte, polices);
  });
  largeursParEnregistrement.set(e, { signature, largeurs });
  return largeurs;
}

/** Widths in px of the "EXEMPLE" badge, of a status badge of `texte` and of a cell's `texte`, as the style sheet draws them. */
function largeurBadgeExemple(p: Polices): number {
  const taille = 0.66 * p.taille;
  return largeurTexte("EXEMPLE", { poids: 800, taille, famille: p.famille, espacement: 0.04 * taille }) + 12 + 2 + 6;
}
function largeurCleCellule(genre: GenreColonne, texte: string, p: Polices): number {
  if (genre === "statut") return largeurTexte(texte, { poids: 700, taille: 0.78 * p.taille, famille: p.famille }) + 20 + 2;
  return largeurTexte(texte, { poids: 400, taille: 0.9 * p.taille, famille: p.famille });
}

/** The frame width and fonts of the table last measured. */
let derniereMesure: { largeurCadre: number | null; polices: Polices } = { largeurCadre: null, polices: { taille: 14, famille: "sans-serif" } };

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
  /** True when the cell has a setting of its own; the others of a column share its style. Absent: every cell is resolved. */
  celluleAjustee?: (idEnregistrement: string, cle: string) => boolean;
  /** True when no cell has a setting of its own (each column's cells then share one style). */
  aucuneCelluleAjustee?: boolean;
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

/** Side padding in px of an inline cell style ("V H" or one value), the table's own when none. */
function paddingHorizontal(style: CSSProperties | undefined): number {
  const texte = typeof style?.padding === "string" ? style.padding.trim().split(/\s+/) : [];
  const valeur = parseFloat(texte.length >= 2 ? texte[1] : (texte[0] ?? ""));
  return Number.isFinite(valeur) ? valeur : PADDING_CELLULE;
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
        const genre = genreColonne(champ, i === 0);
        const classes = [montant ? "nombre" : "", alignement?.estCible(id, cle) ? CLASSE_CELLULE_CIBLE : ""].filter(Boolean).join(" ");
        return (
          <td
            key={cle}
            className={classes || undefined}
            title={texte}
            data-genre={genre}
            style={alignement?.styleCellule(id, cle)}
            onClick={alignement?.mode ? () => alignement.ciblerCellule(id, cle) : undefined}
          >
            {i === 0 && e.est_exemple === true && <span className="badge-exemple">EXEMPLE</span>}
            {champ?.type === "statut" ? texte ? <Badge statut={valeur} /> : null : genre === "texte" ? <span className="cellule-texte">{texte}</span> : texte}
          </td>
        );
      })}
      <td className="col-actions">
        <button type="button" className="bouton-ligne bouton-icone" aria-label="Ouvrir" title="Ouvrir" onClick={() => onOuvrir(e)}>
          <Icone nom="apercu" />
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
  // Before the table is laid out: at most the rows of one window height from its top and the
  // margin, which the measure after layout then only trims.
  const [fenetre, setFenetre] = useState(() => ({ debut: 0, fin: Math.min(n, Math.ceil((window.innerHeight || 800) / HAUTEUR_LIGNE_PX) + MARGE_LIGNES) }));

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
    // The table also moves without any scroll or resize event: a window resized in one step fires
    // its event before the layout of the new size (phone or desktop frame) is drawn, and the cards
    // or tools above the table change height. Its own size and that of the page it scrolls in tell.
    const observateur = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => calculer());
    const table = corps.current?.closest("table");
    if (observateur && table) {
      observateur.observe(table);
      for (let parent = table.parentElement; parent; parent = parent.parentElement) {
        const defilement = getComputedStyle(parent).overflowY;
        if (defilement === "auto" || defilement === "scroll") observateur.observe(parent);
      }
      observateur.observe(document.body);
    }
    return () => {
      window.removeEventListener("scroll", calculer, { capture: true });
      window.removeEventListener("resize", calculer);
      observateur?.disconnect();
    };
  }, [n]);

  const colonnes = useMemo(() => colonnesTableau(module), [module]);
  const champs = useMemo(() => colonnes.map((cle) => module.champs.find((c) => c.cle === cle)), [module, colonnes]);
  // The first column makes room for the "EXEMPLE" badge when example records are shown.
  const avecExemples = useMemo(() => affiches.some((e) => e.est_exemple === true), [affiches]);
  const cadre = useRef<HTMLDivElement>(null);
  // What the drawn cells of each column show beyond their box, as the engine lays them out: the
  // widths above are measured on a canvas, and an engine that draws the table's font wider than
  // it measures it would otherwise cut a key fact. Only grows, and starts again with the columns.
  const [debords, setDebords] = useState<number[]>([]);
  useLayoutEffect(() => setDebords([]), [module.id]);
  // A table shown again starts from the frame and fonts last measured: the measure that follows
  // before the first paint then mostly finds them unchanged and draws nothing again.
  const [largeurCadre, setLargeurCadre] = useState<number | null>(() => derniereMesure.largeurCadre);
  const [polices, setPolices] = useState<Polices>(() => derniereMesure.polices);
  const genres = useMemo(() => champs.map((c, i) => genreColonne(c, i === 0)), [champs]);
  // Key-fact columns are at least as wide as their longest value among the shown records.
  const largeursCles = useMemo(() => {
    const signature = `${module.id}|${colonnes.join(",")}|${p.devise}|${polices.taille}|${polices.famille}`;
    const max = genres.map(() => 0);
    for (const e of affiches) {
      const l = largeursClesEnregistrement(e, signature, genres, champs, colonnes, p.devise, polices);
      for (let i = 0; i < l.length; i++) if (l[i] > max[i]) max[i] = l[i];
    }
    return max.map((m) => (m === 0 ? 0 : m + 2 * PADDING_CELLULE + 4));
  }, [module.id, genres, affiches, champs, colonnes, p.devise, polices]);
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
        let max = paddingHorizontal(a.styleEntete(cle));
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
          if (padding === undefined) connus.set(id, (padding = paddingHorizontal(a.styleCellule(id, cle))));
          if (padding > max) max = padding;
        }
        return 2 * Math.max(0, max - PADDING_CELLULE);
      }),
    [colonnes, affiches, p.alignement, paddingsCellules],
  );
  useLayoutEffect(() => {
    const el = cadre.current;
    if (!el) return;
    const mesurer = () => {
      const largeur = el.clientWidth > 0 ? el.clientWidth : null;
      setLargeurCadre(largeur);
      const racine = getComputedStyle(document.documentElement);
      const taille = parseFloat(racine.fontSize) || 14;
      const famille = racine.fontFamily;
      const polices = derniereMesure.polices.taille === taille && derniereMesure.polices.famille === famille ? derniereMesure.polices : { taille, famille };
      derniereMesure = { largeurCadre: largeur, polices };
      setPolices((p) => (p.taille === taille && p.famille === famille ? p : polices));
      signalerDefilement();
    };
    // The frame tells whether columns are hidden to its left or under the pinned actions on its
    // right, for the style sheet's edge shadows.
    const signalerDefilement = () => {
      const reste = el.scrollWidth - el.clientWidth - el.scrollLeft;
      el.toggleAttribute("data-avant", el.scrollLeft > 1);
      el.toggleAttribute("data-apres", reste > 1);
    };
    el.addEventListener("scroll", signalerDefilement, { passive: true });
    mesurer();
    if (typeof ResizeObserver === "undefined") {
      window.addEventListener("resize", mesurer);
      return () => window.removeEventListener("resize", mesurer);
    }
    const observateur = new ResizeObserver(mesurer);
    observateur.observe(el);
    if (el.firstElementChild) observateur.observe(el.firstElementChild);
    return () => {
      observateur.disconnect();
      el.removeEventListener("scroll", signalerDefilement);
    };
  }, []);
  const largeurBadge = avecExemples ? Math.max(LARGEUR_BADGE_EXEMPLE, largeurBadgeExemple(polices)) : 0;
  const largeurCase = 40;
  // The pinned actions are as narrow as their icon buttons ("Ouvrir" and the pencil) and margins
  // allow, so that the columns before them keep the room.
  const largeurActions = (p.peutEcrire ? 2 : 1) * (34 + 4) + 2 * PADDING_CELLULE + 2;
  // A long text wraps on two lines (its header too), so its column may be narrower than one line
  // of either. The "EXEMPLE" badge sits before the code, or above it when the frame
  // would otherwise scroll (or is narrow), so that the first column shows whole.
  const minimalesAvec = (auDessus: boolean) =>
    champs.map((c, i) => {
      const entete = libelleEntete(c?.libelle ?? colonnes[i], colonnes[i], p.triColonne, p.triSens);
      const surplus = surplusPadding[i] ?? 0;
      const minimum = (genres[i] === "texte" ? Math.max(LARGEUR_TEXTE_MINIMALE, largeurEnteteDeuxLignes(entete)) : largeurMinimale(c, entete)) + surplus;
      const cles = largeursCles[i] > 0 ? largeursCles[i] + surplus : 0;
      const debord = debords[i] ?? 0;
      if (i !== 0) return Math.max(minimum, cles) + debord;
      return (auDessus ? Math.max(minimum, cles, largeurBadge - 6 + 2 * PADDING_CELLULE + surplus) : Math.max(minimum, cles) + largeurBadge) + debord;
    });
  const enLigne = minimalesAvec(false);
  const badgeAuDessus =
    largeurBadge > 0 &&
    largeurCadre !== null &&
    (largeurCadre < CADRE_ETROIT || enLigne.reduce((s, l) => s + l, 0) > largeurCadre - largeurCase - largeurActions);
  const minimales = badgeAuDessus ? minimalesAvec(true) : enLigne;
  const badge = (i: number) => (i === 0 && !badgeAuDessus ? largeurBadge : 0);
  const largeursModule = repartirLargeurs(
    champs.map((c, i) => Math.max(largeurColonne(c) + badge(i) + (surplusPadding[i] ?? 0) + (debords[i] ?? 0), minimales[i])),
    minimales,
    largeurCase + largeurActions,
    largeurCadre,
  );
  const largeurs = [largeurCase, ...largeursModule, largeurActions];
  const largeurTotale = largeurs.reduce((s, l) => s + l, 0);
  useLayoutEffect(() => {
    const tbody = corps.current;
    if (!tbody) return;
    const manque = genres.map(() => 0);
    for (const tr of tbody.querySelectorAll<HTMLTableRowElement>("tr[data-id]")) {
      genres.forEach((g, i) => {
        const td = tr.cells[i + 1];
        if (!td) return;
        let m = td.scrollWidth - td.clientWidth;
        if (g === "statut") {
          const badge = td.querySelector<HTMLElement>(".badge-statut");
          if (badge) m = Math.max(m, Math.ceil(badge.getBoundingClientRect().right - (td.getBoundingClientRect().right - PADDING_CELLULE)));
        } else if (g === "texte") {
          const t = td.querySelector<HTMLElement>(".cellule-texte");
          if (t) m = Math.max(m, t.scrollWidth - t.clientWidth);
        }
        if (m > manque[i]) manque[i] = m;
      });
    }
    // Bounded: a column never takes more than DEBORD_MAX px this way.
    const ajouts = manque.map((m, i) => (m > 0.5 ? Math.min(Math.ceil(m), DEBORD_MAX - (debords[i] ?? 0)) : 0));
    if (ajouts.some((a) => a > 0)) setDebords((d) => ajouts.map((a, i) => (d[i] ?? 0) + Math.max(0, a)));
  });
  const debut = Math.min(fenetre.debut, n);
  const fin = Math.min(fenetre.fin, n);
  const nbColonnes = largeurs.length;

  return (
    <div className="table-cadre" ref={cadre}>
      <table
        className={`table-enregistrements${p.alignement ? ` ${CLASSE_TABLE_ALIGNEE}` : ""}`}
        data-badge-au-dessus={badgeAuDessus || undefined}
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
