// The module workspace's list logic: search without accents, status filter, sort comparators,
// badge colours, headings and the list state remembered per module for the life of the page.

import type { FieldDefinition, ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { versIso } from "../../socle/commun/formats";

export type SensTri = "asc" | "desc";
export const FILTRE_TOUS = "TOUS";

/** Accents removed (canonical decomposition, combining marks dropped), lower case, trimmed. */
export function normaliserRecherche(texte: string): string {
  return texte.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().trim();
}

// The searchable text of a record object, computed once per object (records are replaced, never
// changed in place, when they are written again).
const texteParEnregistrement = new WeakMap<object, string>();

export function texteRecherche(enregistrement: Valeurs): string {
  let texte = texteParEnregistrement.get(enregistrement);
  if (texte === undefined) {
    texte = normaliserRecherche(
      Object.values(enregistrement)
        .map((v) => (v === null || v === undefined ? "" : String(v)))
        .join(" "),
    );
    texteParEnregistrement.set(enregistrement, texte);
  }
  return texte;
}

export function champStatut(module: ModuleDefinition): FieldDefinition | undefined {
  return module.champs.find((c) => c.type === "statut");
}

/** The records passing the status filter and the search, in their given order. */
export function filtrerEnregistrements<T extends Valeurs>(
  module: ModuleDefinition,
  enregistrements: readonly T[],
  recherche: string,
  filtreStatut: string,
): T[] {
  const requete = normaliserRecherche(recherche);
  const statut = champStatut(module);
  const filtrer = statut !== undefined && filtreStatut !== FILTRE_TOUS;
  return enregistrements.filter((e) => {
    if (filtrer && String(e[statut.cle] ?? "") !== filtreStatut) return false;
    return requete === "" || texteRecherche(e).includes(requete);
  });
}

import { estChampMontant } from "../../socle/registres/catalogue-regles";

export { estChampMontant };

function nombrePourTri(v: unknown): number {
  if (v === undefined || v === null) return 0;
  if (typeof v === "number") return v;
  const t = String(v).trim();
  return t === "" ? 0 : Number(t);
}

const collation = new Intl.Collator("fr");

/** A sorted copy; equal records keep their given order. Without a column the order is kept. */
export function trierEnregistrements<T extends Valeurs>(module: ModuleDefinition, enregistrements: readonly T[], colonne: string, sens: SensTri): T[] {
  if (!colonne) return [...enregistrements];
  const champ = module.champs.find((c) => c.cle === colonne);
  const signe = sens === "desc" ? -1 : 1;
  // Sort keys are computed once per record rather than at every comparison.
  const ordre = enregistrements.map((_, i) => i);
  if (champ && (estChampMontant(champ) || champ.type === "entier" || champ.type === "decimal")) {
    const cles = enregistrements.map((e) => nombrePourTri(e[colonne]));
    ordre.sort((a, b) => {
      const x = cles[a];
      const y = cles[b];
      const d = Number.isNaN(x) || Number.isNaN(y) ? 0 : signe * (x - y);
      return d || a - b;
    });
  } else if (champ?.type === "date") {
    const cles = enregistrements.map((e) => {
      const t = e[colonne] === null || e[colonne] === undefined ? "" : String(e[colonne]);
      return versIso(t) || t;
    });
    ordre.sort((a, b) => (cles[a] < cles[b] ? -signe : cles[a] > cles[b] ? signe : a - b));
  } else {
    const cles = enregistrements.map((e) => (e[colonne] === null || e[colonne] === undefined ? "" : String(e[colonne])));
    ordre.sort((a, b) => signe * collation.compare(cles[a], cles[b]) || a - b);
  }
  return ordre.map((i) => enregistrements[i]);
}

/** Loaded order: most recently modified first, comparing the time stamp texts. */
export function ordreChargement<T extends Valeurs>(enregistrements: readonly T[]): T[] {
  return [...enregistrements].sort((a, b) => {
    const x = String(a.modifie_le ?? "");
    const y = String(b.modifie_le ?? "");
    return x < y ? 1 : x > y ? -1 : 0;
  });
}

/** Clicking a header: the same column flips the direction, another one sorts ascending. */
export function triApresClic(colonne: string, sens: SensTri, clic: string): { colonne: string; sens: SensTri } {
  if (clic === colonne) return { colonne, sens: sens === "asc" ? "desc" : "asc" };
  return { colonne: clic, sens: "asc" };
}

/** Header label of a list column, marked when it is the sort column. */
export function libelleEntete(libelle: string, cle: string, colonne: string, sens: SensTri): string {
  if (cle !== colonne) return libelle;
  return `${libelle}${sens === "asc" ? " [A-Z]" : " [Z-A]"}`;
}

export type CouleurBadge = "vert" | "orange" | "rouge" | "gris" | "bleu";

export function couleurBadge(statut: unknown): CouleurBadge {
  const s = String(statut ?? "").toLowerCase();
  const contient = (mots: string[]) => mots.some((m) => s.includes(m));
  if (contient(["pay", "valid", "term", "actif", "service", "confirm"])) return "vert";
  if (contient(["attent", "cours", "bas", "planif", "garage", "suivi"])) return "orange";
  if (contient(["annul", "rejet", "retard", "suspend"])) return "rouge";
  if (contient(["archiv"])) return "gris";
  return "bleu";
}

/** Indicator base: the shown records that are not examples, or all shown records when none. */
export function baseIndicateurs<T extends Valeurs>(affiches: readonly T[]): readonly T[] {
  const reels = affiches.filter((e) => e.est_exemple !== true);
  return reels.length ? reels : affiches;
}

export function exemplesSeulement(affiches: readonly Valeurs[]): boolean {
  return affiches.length > 0 && affiches.every((e) => e.est_exemple === true);
}

/** "{n} éléments" / "{n} élément", then " (exemples)" and " · Lecture seule" when they apply. */
export function sousTitreListe(n: number, exemples: boolean, lectureSeule: boolean): string {
  return `${n} ${n > 1 ? "éléments" : "élément"}${exemples ? " (exemples)" : ""}${lectureSeule ? " · Lecture seule" : ""}`;
}

/** The text that names a record: its first column value, else its id. */
export function referenceEnregistrement(module: ModuleDefinition, e: Valeurs): string {
  const premiere = e[module.colonnes[0]];
  const texte = premiere === null || premiere === undefined ? "" : String(premiere);
  return texte || String(e.id ?? "");
}

// ---------------------------------------------------------------- selection

export function toutEstSelectionne(selection: ReadonlySet<string>, affiches: readonly Valeurs[]): boolean {
  return affiches.length > 0 && selection.size === affiches.length;
}

/** The header check box: empties the selection when checked, else selects every shown record. */
export function basculerTout(selection: ReadonlySet<string>, affiches: readonly Valeurs[]): Set<string> {
  if (toutEstSelectionne(selection, affiches)) return new Set();
  return new Set(affiches.map((e) => String(e.id)));
}

// ---------------------------------------------------------------- remembered list state

export interface EtatListe {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: SensTri;
  scrollY: number;
}

const etatsListes = new Map<string, EtatListe>();

export function etatListeInitial(module: ModuleDefinition): EtatListe {
  const memorise = etatsListes.get(module.id);
  if (memorise) return { ...memorise };
  return {
    recherche: "",
    filtreStatut: FILTRE_TOUS,
    triColonne: module.triDefaut?.colonne ?? "",
    triSens: module.triDefaut?.sens ?? "desc",
    scrollY: 0,
  };
}

export function memoriserEtatListe(moduleId: string, etat: EtatListe): void {
  etatsListes.set(moduleId, { ...etat });
}

/** Forgets every remembered list state (tests). */
export function oublierEtatsListes(): void {
  etatsListes.clear();
}
