// The alignment tools of a module list: which cell is targeted, how the target reads in the tool
// bar, and how a choice changes the module's layout.
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { appliquerChoix, ID_ENTETE, resoudreStyle, type CellStyle, type CellStyleComplet, type Portee, type TableLayout } from "./disposition";

export interface CibleAlignement {
  /** The record's id, or the header's pseudo id. */
  idEnregistrement: string;
  cle: string;
}

export interface EtatAlignement {
  mode: boolean;
  cible: CibleAlignement | null;
  portee: Portee;
}

export const ETAT_ALIGNEMENT_INITIAL: EtatAlignement = { mode: false, cible: null, portee: "cellule" };

/**
 * The tools button: switching on without a target, with rows and a column shown, targets the first
 * shown row in the first list column.
 */
export function basculerModeAlignement(etat: EtatAlignement, affiches: readonly Valeurs[], colonnes: readonly string[]): EtatAlignement {
  if (etat.mode) return { ...etat, mode: false };
  if (etat.cible === null && affiches.length > 0 && colonnes.length > 0) {
    return { mode: true, cible: { idEnregistrement: String(affiches[0].id ?? ""), cle: colonnes[0] }, portee: "cellule" };
  }
  return { ...etat, mode: true };
}

/** A header cell targets its column; a body cell targets itself. Either turns the mode on. */
export function ciblerCellule(idEnregistrement: string, cle: string): EtatAlignement {
  return { mode: true, cible: { idEnregistrement, cle }, portee: idEnregistrement === ID_ENTETE ? "colonne" : "cellule" };
}

/** Row number (from 1, in shown order) of a body target; 0 for the header; -1 when its record is not shown. */
export function numeroLigneCible(cible: CibleAlignement, affiches: readonly Valeurs[]): number {
  if (cible.idEnregistrement === ID_ENTETE) return 0;
  return affiches.findIndex((r) => String(r.id ?? "") === cible.idEnregistrement) + 1 || -1;
}

/** "Cliquez sur une cellule du tableau", "En-tête · {colonne}" or "Ligne {n} · {colonne}". */
export function texteCible(module: ModuleDefinition, cible: CibleAlignement | null, affiches: readonly Valeurs[]): string {
  if (!cible) return "Cliquez sur une cellule du tableau";
  const n = numeroLigneCible(cible, affiches);
  if (n < 0) return "Cliquez sur une cellule du tableau";
  const libelle = module.champs.find((c) => c.cle === cible.cle)?.libelle ?? cible.cle;
  return n === 0 ? `En-tête · ${libelle}` : `Ligne ${n} · ${libelle}`;
}

/** The target, when it is still on screen. */
export function cibleVisible(cible: CibleAlignement | null, affiches: readonly Valeurs[]): CibleAlignement | null {
  return cible && numeroLigneCible(cible, affiches) >= 0 ? cible : null;
}

/** Resolved style of the target, for highlighting the tool bar's buttons. */
export function styleCible(module: ModuleDefinition, disposition: TableLayout, cible: CibleAlignement | null): CellStyleComplet | null {
  if (!cible) return null;
  return resoudreStyle(disposition, cible.idEnregistrement, cible.cle, module.champs.find((c) => c.cle === cible.cle)?.type);
}

/**
 * A choice of the tool bar: merged into the target's column or cell entry; a padding chosen
 * without a target becomes the module's density.
 */
export function choixAlignement(disposition: TableLayout, etat: EtatAlignement, choix: CellStyle): TableLayout {
  if (!etat.cible) {
    return choix.pad ? { ...disposition, densiteGlobale: choix.pad } : disposition;
  }
  return appliquerChoix(disposition, etat.portee, etat.cible.idEnregistrement, etat.cible.cle, choix);
}

export function libelleBoutonAlignement(nombreAjustements: number): string {
  return nombreAjustements > 0 ? `Alignement (${nombreAjustements})` : "Alignement";
}
