// Record counts per module, as the home screen and the menus show them.
import { CATALOGUE } from "../registres/catalogue";
import { listerTable } from "./db";

/** Records per module, training records left out (example records count). */
export async function compterModules(): Promise<{ [moduleId: string]: number }> {
  // The five reads go out together: the database answers them one after the other without
  // waiting for this page between them.
  const lues = await Promise.all(CATALOGUE.map((m) => listerTable(m.table)));
  const comptes: { [moduleId: string]: number } = {};
  CATALOGUE.forEach((m, i) => {
    let n = 0;
    for (const l of lues[i]) if (l.est_formation !== true) n++;
    comptes[m.id] = n;
  });
  return comptes;
}
