// The module's records as loaded: reloaded each time the module or the training flag changes, on a
// collaborator page whenever the snapshot changes under the workspace, and on the owner's page
// whenever the exchange has written other devices' changes.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { texteErreur } from "../../socle/commun/erreurs";
import type { TablesExternes } from "../../socle/donnees/mutations";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { chargerEnregistrements, enregistrementsDisponibles, type ContexteDonnees } from "./ecriture";

export interface Enregistrements {
  enregistrements: Valeurs[];
  chargement: boolean;
  recharger(): Promise<Valeurs[] | null>;
}

export function useEnregistrements(
  module: ModuleDefinition,
  modeFormation: boolean,
  ctx: RefObject<ContexteDonnees>,
  signaler: (message: string) => void,
  instantane: {
    estSecondaire: boolean;
    tablesExternes?: TablesExternes;
    revisionDonneesExternes?: number;
    surNouvellesLignes(lignes: Valeurs[]): void;
  },
): Enregistrements {
  // Records at hand (a kept copy of the store, a snapshot) are shown in the first frame, without
  // a loading state drawn before them.
  const [initiaux] = useState(() => enregistrementsDisponibles(ctx.current));
  const [enregistrements, setEnregistrements] = useState<Valeurs[]>(() => initiaux ?? []);
  const [chargement, setChargement] = useState(initiaux === null);
  const dejaAffiches = useRef(initiaux !== null);
  const rappels = useRef({ signaler, surNouvellesLignes: instantane.surNouvellesLignes });
  rappels.current = { signaler, surNouvellesLignes: instantane.surNouvellesLignes };

  // Each showing of the module starts a new generation; a load finishing for an earlier one
  // (module or training flag changed meanwhile) is dropped.
  const generation = useRef(0);
  const recharger = useCallback(async () => {
    const gen = generation.current;
    try {
      const lignes = await chargerEnregistrements(ctx.current);
      if (gen !== generation.current) return null;
      setEnregistrements(lignes);
      return lignes;
    } catch (e) {
      if (gen === generation.current) rappels.current.signaler(`Lecture des données locales impossible : ${texteErreur(e)}`);
      return null;
    } finally {
      if (gen === generation.current) setChargement(false);
    }
  }, [ctx]);

  useEffect(() => {
    generation.current += 1;
    if (dejaAffiches.current) {
      dejaAffiches.current = false;
      return;
    }
    const disponibles = enregistrementsDisponibles(ctx.current);
    if (disponibles) {
      setEnregistrements(disponibles);
      setChargement(false);
      return;
    }
    setChargement(true);
    setEnregistrements([]);
    void recharger();
  }, [module, modeFormation, recharger, ctx]);

  // Collaborator page: the snapshot changes under the workspace. Owner's page: a phone's changes
  // were written into the database. Either way an open sheet follows.
  const premierInstantane = useRef(true);
  const { estSecondaire, tablesExternes, revisionDonneesExternes } = instantane;
  const externe = estSecondaire ? tablesExternes : revisionDonneesExternes;
  useEffect(() => {
    if (premierInstantane.current) {
      premierInstantane.current = false;
      return;
    }
    void recharger().then((lignes) => {
      if (lignes) rappels.current.surNouvellesLignes(lignes);
    });
  }, [externe, recharger]);

  return { enregistrements, chargement, recharger };
}
