// The navigation stack: plain functions over plain data.
import { ECRAN_ACCUEIL } from "./ecran";

export interface Emplacement {
  ecran: string;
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
  ecranActuel: string,
): { precedent: Emplacement | null; pile: Emplacement[] } {
  if (pile.length > 0) return { precedent: { ...pile[pile.length - 1] }, pile: pile.slice(0, -1) };
  if (ecranActuel !== ECRAN_ACCUEIL) return { precedent: { ecran: ECRAN_ACCUEIL }, pile: [] };
  return { precedent: null, pile: [] };
}
