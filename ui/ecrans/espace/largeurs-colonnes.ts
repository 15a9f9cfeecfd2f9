// The column widths of a module's list: what each column shows, the least and the preferred width
// of each, and how they share the frame. Key facts (the code, dates, amounts, phone numbers,
// statuses) are never cut; long texts wrap between their words.
import type { FieldDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { formaterMontant } from "../../socle/commun/formats";
import { estChampMontant } from "./espace-logique";
import { largeurTexte, type Polices } from "./mesure-texte";

const LARGEUR_BADGE_EXEMPLE = 72;
/** Frame width in px under which the "EXEMPLE" badge goes above the code. */
const CADRE_ETROIT = 480;
/** Narrowest column of a long text, which wraps on two lines. */
const LARGEUR_TEXTE_MINIMALE = 100;
/** Left and right padding of a cell, as in the style sheet. */
export const PADDING_CELLULE = 8;
/** Most a column is widened by what its drawn cells show beyond their box. */
export const DEBORD_MAX = 240;
/** Width of the check-box column: its 18 px box and 6 px either side (the cell has no padding). */
const LARGEUR_CASE = 30;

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

/** The text a cell shows for `valeur`: amounts in the currency, the rest as it stands. */
export function texteCellule(champ: FieldDefinition | undefined, valeur: unknown, devise: string): string {
  if (champ && estChampMontant(champ)) return formaterMontant(valeur, devise);
  return valeur === undefined || valeur === null ? "" : String(valeur);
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
/** Width in px of a status badge of `texte` wrapped between its words on two lines at most. */
export function largeurBadgeDeuxLignes(texte: string, p: Polices): number {
  const mots = texte.split(/\s+/).filter(Boolean);
  const police = { poids: 700, taille: 0.78 * p.taille, famille: p.famille };
  let meilleure = largeurTexte(mots.join(" "), police);
  for (let k = 1; k < mots.length; k++) {
    meilleure = Math.min(meilleure, Math.max(largeurTexte(mots.slice(0, k).join(" "), police), largeurTexte(mots.slice(k).join(" "), police)));
  }
  return meilleure + 20 + 2;
}

/** Room of the "EXEMPLE" badge in the first column (none when no example record is shown). */
export function largeurBadge(avecExemples: boolean, p: Polices): number {
  return avecExemples ? Math.max(LARGEUR_BADGE_EXEMPLE, largeurBadgeExemple(p)) : 0;
}

/** What the key-fact widths are measured for: the module's columns, the currency and the fonts. */
export interface ContexteColonnes {
  moduleId: string;
  colonnes: readonly string[];
  champs: readonly (FieldDefinition | undefined)[];
  genres: readonly GenreColonne[];
  devise: string;
  polices: Polices;
}

/** Key-fact widths of one record: on one line, and with status badges wrapped on two lines. */
interface LargeursEnregistrement {
  signature: string;
  largeurs: number[];
  repliees: number[];
}

// The key-fact widths of each record object (records are replaced, never changed in place, when
// they are written again), for the columns, currency and fonts they were measured for: a key in
// the search box then only takes the largest of the shown records'.
const largeursParEnregistrement = new WeakMap<object, LargeursEnregistrement>();

/** Widths of the key-fact cells of `e`, and of the longest word where the column is a text. */
function largeursClesEnregistrement(e: Valeurs, signature: string, c: ContexteColonnes): LargeursEnregistrement {
  const connue = largeursParEnregistrement.get(e);
  if (connue && connue.signature === signature) return connue;
  const textes = c.genres.map((_g, i) => texteCellule(c.champs[i], e[c.colonnes[i]], c.devise));
  const largeurs = c.genres.map((g, i) => {
    // A long text wraps between its words, never inside one: its column holds its longest word.
    if (g === "texte") return Math.max(0, ...textes[i].split(/\s+/).map((mot) => largeurTexte(mot, { poids: 400, taille: 0.9 * c.polices.taille, famille: c.polices.famille })));
    return largeurCleCellule(g, textes[i], c.polices);
  });
  const repliees = c.genres.map((g, i) => (g === "statut" && textes[i] ? largeurBadgeDeuxLignes(textes[i], c.polices) : largeurs[i]));
  const mesure = { signature, largeurs, repliees };
  largeursParEnregistrement.set(e, mesure);
  return mesure;
}

/**
 * Per column, the width its longest key fact (or longest word) among `affiches` needs, padding
 * included, 0 when empty: `largeurs` on one line, `repliees` with status badges on two lines.
 */
export function largeursCles(affiches: readonly Valeurs[], c: ContexteColonnes): { largeurs: number[]; repliees: number[] } {
  const signature = `${c.moduleId}|${c.colonnes.join(",")}|${c.devise}|${c.polices.taille}|${c.polices.famille}`;
  const max = c.genres.map(() => 0);
  const maxRepliees = c.genres.map(() => 0);
  for (const e of affiches) {
    const l = largeursClesEnregistrement(e, signature, c);
    for (let i = 0; i < l.largeurs.length; i++) {
      if (l.largeurs[i] > max[i]) max[i] = l.largeurs[i];
      if (l.repliees[i] > maxRepliees[i]) maxRepliees[i] = l.repliees[i];
    }
  }
  const avecPadding = (m: number) => (m === 0 ? 0 : m + 2 * PADDING_CELLULE + 4);
  return { largeurs: max.map(avecPadding), repliees: maxRepliees.map(avecPadding) };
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
export function paddingHorizontal(padding: unknown): number {
  const texte = typeof padding === "string" ? padding.trim().split(/\s+/) : [];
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

/**
 * Width in px of a header label of `texte` wrapped on its words to `lignes` lines at most, as the
 * table's bold header font draws it: the narrowest of the ways its words can be shared out.
 */
export function largeurEnteteMesuree(texte: string, lignes: number, p: Polices): number {
  const mots = texte.split(/\s+/).filter(Boolean);
  const largeur = (debut: number, fin: number) => largeurTexte(mots.slice(debut, fin).join(" "), { poids: 700, taille: 0.9 * p.taille, famille: p.famille });
  // The widest line of the best sharing of words[debut..] on `reste` lines.
  const meilleure = (debut: number, reste: number): number => {
    if (reste === 1 || debut >= mots.length - 1) return largeur(debut, mots.length);
    let min = largeur(debut, mots.length);
    for (let k = debut + 1; k < mots.length; k++) min = Math.min(min, Math.max(largeur(debut, k), meilleure(k, reste - 1)));
    return min;
  };
  return Math.ceil(meilleure(0, lignes)) + 2 * PADDING_CELLULE + 2;
}

/** Narrowest column width in px: a date or an amount still shows whole, the header on two lines at most. */
function largeurMinimale(champ: FieldDefinition | undefined, entete: string, p?: Polices): number {
  let largeur = champ?.court ? 110 : 130;
  if (champ?.type === "date") largeur = 100;
  else if (champ && estChampMontant(champ)) largeur = 112;
  else if (champ?.type === "entier" || champ?.type === "decimal") largeur = 92;
  else if (champ?.type === "statut") largeur = 110;
  else if (champ?.type === "select") largeur = 130;
  return Math.max(largeur, p ? largeurEnteteMesuree(entete, 2, p) : largeurEnteteDeuxLignes(entete));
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

/** What the widths of a table are made from. */
export interface EntreeLargeurs {
  champs: readonly (FieldDefinition | undefined)[];
  genres: readonly GenreColonne[];
  /** The header labels as shown, sort mark included. */
  entetes: readonly string[];
  /** Per column: its longest key fact or word (see `largeursCles`). */
  largeursCles: readonly number[];
  /** The same with status badges wrapped on two lines (none: statuses stay on one line). */
  largeursClesRepliees?: readonly number[];
  /** Per column: side padding the alignment tools add beyond the table's own (both sides). */
  surplusPadding: readonly number[];
  /** Per column: what its drawn cells showed beyond their box. */
  debords: readonly number[];
  /** Room of the "EXEMPLE" badge (0: no example shown). */
  largeurBadge: number;
  /** Inner width of the frame, null before it is laid out. */
  largeurCadre: number | null;
  peutEcrire: boolean;
  /** The table's fonts: headers are measured in them (none: estimated at 8 px a character). */
  polices?: Polices;
}

/**
 * The widths of every column (check box, the module's, actions), whether the "EXEMPLE" badge goes
 * above the code and whether status badges wrap on two lines.
 */
export function largeursTable(t: EntreeLargeurs): { largeurs: number[]; badgeAuDessus: boolean; statutsReplies: boolean } {
  // The pinned actions are as narrow as their icon buttons ("Ouvrir" and the pencil) and margins
  // allow, so that the columns before them keep the room.
  const largeurActions = (t.peutEcrire ? 2 : 1) * (34 + 4) + 2 * PADDING_CELLULE + 2;
  // A long text wraps on two lines (its header too), so its column may be narrower than one line
  // of either. The "EXEMPLE" badge sits before the code, or above it when the frame
  // would otherwise scroll (or is narrow), so that the first column shows whole.
  const minimalesAvec = (auDessus: boolean, lignesTexte = 2, replies = false) =>
    t.champs.map((c, i) => {
      const entete = t.entetes[i];
      const surplus = t.surplusPadding[i] ?? 0;
      // A long text's header takes two lines (a third only where the table would otherwise
      // scroll), never breaking inside a word.
      const enteteTexte = t.polices ? largeurEnteteMesuree(entete, lignesTexte, t.polices) : largeurEnteteDeuxLignes(entete);
      const minimum = (t.genres[i] === "texte" ? Math.max(LARGEUR_TEXTE_MINIMALE, enteteTexte) : largeurMinimale(c, entete, t.polices)) + surplus;
      const cle = replies && t.largeursClesRepliees ? t.largeursClesRepliees[i] : t.largeursCles[i];
      const cles = cle > 0 ? cle + surplus : 0;
      const debord = t.debords[i] ?? 0;
      if (i !== 0) return Math.max(minimum, cles) + debord;
      return (auDessus ? Math.max(minimum, cles, t.largeurBadge - 6 + 2 * PADDING_CELLULE + surplus) : Math.max(minimum, cles) + t.largeurBadge) + debord;
    });
  const somme = (l: readonly number[]) => l.reduce((s, x) => s + x, 0);
  const disponible = t.largeurCadre === null ? Infinity : t.largeurCadre - LARGEUR_CASE - largeurActions;
  const lignesTexte = t.polices && somme(minimalesAvec(t.largeurBadge > 0, 2)) > disponible ? 3 : 2;
  // Status badges wrap between their words, on two lines, only where the table would still scroll.
  const statutsReplies =
    Boolean(t.polices && t.largeursClesRepliees) &&
    t.genres.includes("statut") &&
    somme(minimalesAvec(t.largeurBadge > 0, lignesTexte)) > disponible;
  const enLigne = minimalesAvec(false, lignesTexte, statutsReplies);
  const badgeAuDessus =
    t.largeurBadge > 0 && t.largeurCadre !== null && (t.largeurCadre < CADRE_ETROIT || somme(enLigne) > disponible);
  const minimales = badgeAuDessus ? minimalesAvec(true, lignesTexte, statutsReplies) : enLigne;
  const badge = (i: number) => (i === 0 && !badgeAuDessus ? t.largeurBadge : 0);
  const largeursModule = repartirLargeurs(
    t.champs.map((c, i) => Math.max(largeurColonne(c) + badge(i) + (t.surplusPadding[i] ?? 0) + (t.debords[i] ?? 0), minimales[i])),
    minimales,
    LARGEUR_CASE + largeurActions,
    t.largeurCadre,
  );
  return { largeurs: [LARGEUR_CASE, ...largeursModule, largeurActions], badgeAuDessus, statutsReplies };
}
