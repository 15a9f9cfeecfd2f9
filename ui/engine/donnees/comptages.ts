// Record counts per module, as the home screen and the menus show them.
import { CATALOGUE } from "../registres/catalogue";
import { listerTable } from "./db";

/** Records per module, training records left out (example records count). */
export async function compterModules(): Promise<{ [moduleId: string]: number }> {
  const comptes: { [moduleId: string]: number } = {};
  for (const m of CATALOGUE) {
    const lignes = await listerTable(m.table);
    comptes[m.id] = lignes.filter((l) => l.est_formation !== true).length;
  }
  return comptes;
}
