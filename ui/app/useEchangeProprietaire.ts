// The owner's side of the team: the exchange cycle with the LAN server (every 2 s while it runs,
// and at once after a change made on this page), and the team screen's shared state.
import { useCallback, useMemo, useRef, useState } from "react";
import { CycleEchange } from "../access/equipe/cycle-echange";
import type { ValeurEquipe } from "../ecrans/equipe/ecran";
import { CacheSnapshot, type MemoireSnapshot } from "../access/equipe/snapshot";
import { useCycleEchange } from "../access/equipe/useCycleEchange";
import type { Conflit } from "../access/synchro/fusion";
import { hotePresent, invoke } from "../socle/commun/hote";
import type { Session } from "./useSession";

export interface EchangeProprietaire {
  /** What the team screen reads and changes. */
  equipe: ValeurEquipe;
  /** A change on this page: one exchange round now when the server runs. */
  signalerDonneesModifiees: () => void;
  /** The team screen's message line (conflict settling writes to it). */
  afficherMessage: (message: string) => void;
  /** Moves on each time the exchange writes changes made elsewhere (a phone) into the database. */
  revisionDonneesExternes: number;
}

export function useEchangeProprietaire(session: Session, onConflits: (conflits: readonly Conflit[]) => void): EchangeProprietaire {
  const [message, setMessage] = useState("");
  const [revisionDonneesExternes, setRevisionDonneesExternes] = useState(0);
  // The structure and the invitation list are React state: the same objects until they change,
  // which the snapshot cache relies on to read nothing when nothing changed.
  const memoire = useRef<MemoireSnapshot>({ structure: session.structure, invitations: session.invitations });
  memoire.current = { structure: session.structure, invitations: session.invitations };
  const rappels = useRef(session);
  rappels.current = session;
  const rappelConflits = useRef(onConflits);
  rappelConflits.current = onConflits;

  const [cycle] = useState(
    () =>
      new CycleEchange({
        invoke,
        cache: new CacheSnapshot(),
        memoire: () => memoire.current,
        surComptes: (comptes) => rappels.current.setComptes(comptes),
        surInvitations: (invitations) => rappels.current.setInvitations(invitations),
        surDonnees: () => {
          void rappels.current.rafraichirCompteurs();
          setRevisionDonneesExternes((r) => r + 1);
        },
        surServeur: (maj) => rappels.current.setEtatServeur((e) => (e.actif ? { ...e, ...maj } : e)),
        surConflits: (conflits) => rappelConflits.current(conflits),
      }),
  );
  const actif = hotePresent() && !session.estSecondaire && session.etatServeur.actif;
  useCycleEchange(cycle, actif);
  const actifCourant = useRef(actif);
  actifCourant.current = actif;

  const signalerDonneesModifiees = useCallback(() => {
    if (actifCourant.current) void cycle.executer();
  }, [cycle]);

  const { etatServeur, setEtatServeur, invitations, setInvitations, setComptes } = session;
  const equipe = useMemo<ValeurEquipe>(
    () => ({
      etatServeur,
      onEtatServeur: setEtatServeur,
      invitations,
      onInvitations: setInvitations,
      onComptes: setComptes,
      message,
      onMessage: setMessage,
      cycle,
      onConflits: (c) => onConflits(c),
    }),
    [etatServeur, setEtatServeur, invitations, setInvitations, setComptes, message, cycle, onConflits],
  );
  return { equipe, signalerDonneesModifiees, afficherMessage: setMessage, revisionDonneesExternes };
}
