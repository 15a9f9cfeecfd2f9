// Practice records: rows of the module tables written in training mode (`est_formation` true).
// They are listed only in training mode and never reach the real lists, the home counts, the LAN
// snapshot or sync packages (backups carry them, as stored).

type Ligne = { readonly [cle: string]: unknown };

export function estPratique(ligne: Ligne | null | undefined): boolean {
  return ligne?.est_formation === true;
}

/** The rows the workspace shows: practice rows in training mode, the others outside it. */
export function lignesVisibles<T extends Ligne>(lignes: readonly T[], modeFormation: boolean): T[] {
  return lignes.filter((l) => estPratique(l) === modeFormation);
}

export function lignesReelles<T extends Ligne>(lignes: readonly T[]): T[] {
  return lignes.filter((l) => !estPratique(l));
}

export function lignesPratique<T extends Ligne>(lignes: readonly T[]): T[] {
  return lignes.filter((l) => estPratique(l));
}

/** Every table without its practice rows: what a snapshot or a sync package may carry. */
export function tablesSansPratique<T extends Ligne>(tables: { readonly [table: string]: readonly T[] }): { [table: string]: T[] } {
  const sortie: { [table: string]: T[] } = {};
  for (const [table, lignes] of Object.entries(tables)) sortie[table] = Array.isArray(lignes) ? lignesReelles(lignes) : [];
  return sortie;
}
