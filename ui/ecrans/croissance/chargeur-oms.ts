// The WHO tables are fetched on first use, as their own chunk, then kept for the life of the page.
import type { TablesOms } from "./oms";

let chargement: Promise<TablesOms> | null = null;

export function chargerTablesOms(): Promise<TablesOms> {
  if (!chargement) {
    chargement = import("./tables-oms").then((m) => m.TABLES_OMS);
    chargement.catch(() => {
      chargement = null;
    });
  }
  return chargement;
}
