// Navigation stack and screen rights: plain functions over plain data.
import type { Ecran } from "../commun/constantes";

export interface Emplacement {
  ecran: Ecran;
  moduleId?: string;
}

export const TAILLE_PILE = 40;

export function memeEmplacement(a: Emplacement, b: Emplacement): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? "") === (b.moduleId ?? "");
}

/** Stack after moving from `actuel` to `cible`: unchanged when both are the same place. */
export function empiler(pile: readonly Emplacement[], actuel: Emplacement, cible: Emplacement): Emplacement[] {
  if (memeEmplacement(actuel, cible)) return [...pile];
  const suite = [...pile, { ...actuel }];
  return suite.length > TAILLE_PILE ? suite.slice(suite.length - TAILLE_PILE) : suite;
}

/** Where "back" leads and the stack after it; `precedent` is null when there is nowhere to go. */
export function depiler(
  pile: readonly Emplacement[],
  ecranActuel: Ecran,
): { precedent: Emplacement | null; pile: Emplacement[] } {
  if (pile.length > 0) return { precedent: { ...pile[pile.length - 1] }, pile: pile.slice(0, -1) };
  if (ecranActuel !== "accueil") return { precedent: { ecran: "accueil" }, pile: [] };
  return { precedent: null, pile: [] };
}

export interface Droits {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

/** Whether a screen may be opened (and its menu entries drawn) with these rights. */
export function ecranAutorise(ecran: Ecran, droits: Droits, estSecondaire: boolean): boolean {
  if (ecran === "equipe") return droits.peutGererEquipe && !estSecondaire;
  if (ecran === "journal") return droits.peutVoirAudit && !estSecondaire;
  if (ecran === "parametres") return droits.peutGererParametres && !estSecondaire;
  return true;
}
