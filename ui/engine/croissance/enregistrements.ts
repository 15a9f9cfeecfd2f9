// The real records (training left out) of a module, for the home card and the chart screen.
import { useEffect, useMemo, useState } from "react";
import { texteErreur } from "../commun/erreurs";
import { listerTable } from "../donnees/db";
import type { TablesExternes } from "../donnees/mutations";
import { moduleParId, type Valeurs } from "../registres/catalogue";

export interface SourceEnregistrements {
  /** Collaborator page only: the snapshot tables. */
  tablesExternes?: TablesExternes;
  /** Records per module id: a change reloads the local store. */
  enregistrementsParModule: { readonly [moduleId: string]: number };
}

/** A module's real records: the snapshot's on a collaborator page, the local store's otherwise. */
export function useEnregistrementsReels(moduleId: string, c: SourceEnregistrements): { lignes: readonly Valeurs[]; erreur: string } {
  const table = moduleParId(moduleId).table;
  const [locales, setLocales] = useState<readonly Valeurs[]>([]);
  const [erreur, setErreur] = useState("");
  const externes = c.tablesExternes;
  const compte = c.enregistrementsParModule[moduleId];
  useEffect(() => {
    if (externes) return;
    let actif = true;
    listerTable(table)
      .then((l) => actif && setLocales(l.filter((e) => e.est_formation !== true)))
      .catch((e: unknown) => actif && setErreur(`Lecture des données locales impossible : ${texteErreur(e)}`));
    return () => {
      actif = false;
    };
  }, [table, externes, compte]);
  const distantes = externes?.[table];
  const reellesDistantes = useMemo(() => (distantes ?? []).filter((l) => l && l.est_formation !== true), [distantes]);
  return externes ? { lignes: reellesDistantes, erreur: "" } : { lignes: locales, erreur };
}

