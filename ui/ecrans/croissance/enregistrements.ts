// The real records (training left out) of a module, for the home card and the chart screen.
import { useEffect, useMemo, useState } from "react";
import { texteErreur } from "../../socle/commun/erreurs";
import { lireTableGardee, listerTable } from "../../socle/donnees/db";
import type { TablesExternes } from "../../socle/donnees/mutations";
import { moduleParId } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";

export interface SourceEnregistrements {
  /** Collaborator page only: the snapshot tables. */
  tablesExternes?: TablesExternes;
  /** Records per module id: a change reloads the local store. */
  enregistrementsParModule: { readonly [moduleId: string]: number };
}

const reel = (e: Valeurs) => e.est_formation !== true;

/** A module's real records: the snapshot's on a collaborator page, the local store's otherwise. */
export function useEnregistrementsReels(moduleId: string, c: SourceEnregistrements): { lignes: readonly Valeurs[]; erreur: string } {
  const table = moduleParId(moduleId).table;
  // The kept copy of the store, when current, is drawn in the first frame.
  const [locales, setLocales] = useState<readonly Valeurs[]>(() => (c.tablesExternes ? null : lireTableGardee(table))?.filter(reel) ?? []);
  const [erreur, setErreur] = useState("");
  const externes = c.tablesExternes;
  const compte = c.enregistrementsParModule[moduleId];
  useEffect(() => {
    if (externes) return;
    let actif = true;
    listerTable(table)
      .then((l) => {
        if (!actif) return;
        const lues = l.filter(reel);
        // The same rows as shown: nothing to draw again.
        setLocales((avant) => (avant.length === lues.length && avant.every((e, i) => e === lues[i]) ? avant : lues));
      })
      .catch((e: unknown) => actif && setErreur(`Lecture des données locales impossible : ${texteErreur(e)}`));
    return () => {
      actif = false;
    };
  }, [table, externes, compte]);
  const distantes = externes?.[table];
  const reellesDistantes = useMemo(() => (distantes ?? []).filter((l) => l && l.est_formation !== true), [distantes]);
  return externes ? { lignes: reellesDistantes, erreur: "" } : { lignes: locales, erreur };
}

