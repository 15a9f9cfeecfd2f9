// What the team screen's cards share: the accounts list, the invitation on display, one action at a
// time (its failure becomes the message line), and the push to the LAN server after a change. The
// server state and the invitations are the shell's; an action reads them from the latest props, as
// they may change while it waits.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { listerComptes, type Account } from "../../socle/donnees/db";
import { maintenantMs } from "../../socle/commun/formats";
import { lireTexteBorne } from "../../socle/commun/fichier-importe";
import { texteErreur } from "../../socle/commun/erreurs";
import { MESSAGE_PAQUET_INVALIDE, exporterPaquet, importerPaquet } from "../../access/synchro/paquet";
import { basculerCollaborateur, creerCollaborateur, inviterCollaborateur, validerInvitation, type FormulaireCollaborateur } from "../../access/equipe/collaborateurs";
import { lienLocal, type Invitation } from "../../access/equipe/invitations";
import { basculerServeur, revoquerAppareil, type SessionWifi } from "../../access/equipe/serveur";
import type { Structure } from "../../socle/registres/structure";
import type { Conflit } from "../../access/synchro/fusion";
import type { CycleEchange } from "../../access/equipe/cycle-echange";
import type { EtatServeurWifi, InvokeHote } from "../../access/equipe/serveur";

export interface ProprietesEcranEquipe {
  /** The signed-in account (journal user, and who to ask for a new invitation). */
  compte: Account;
  structure: Structure;
  etatServeur: EtatServeurWifi;
  onEtatServeur: (etat: EtatServeurWifi) => void;
  /** The invitation list held by the shell (also changed by the exchange cycle). */
  invitations: readonly Invitation[];
  onInvitations: (invitations: Invitation[]) => void;
  /** The accounts as reloaded by the screen. */
  onComptes?: (comptes: Account[]) => void;
  /** The screen's message line, held by the shell (conflict settling writes to it too). */
  message: string;
  onMessage: (message: string) => void;
  /** Whether the desktop host's bridge is present. */
  hote: boolean;
  invoke: InvokeHote;
  /** The owner's exchange with the server: snapshot text, push, one round at once. */
  echange: Pick<CycleEchange, "texteSnapshot" | "pousserSnapshot" | "executer">;
  /** Device short identifier, the sender of sync packages. */
  appareil: string;
  /** Records changed by an import: refresh the home counters. */
  onDonneesModifiees: () => void;
  /** Conflicts found by an import, appended to the pending list. */
  onConflits: (conflits: Conflit[]) => void;
  /** The QR code of a join address (200 px, shown at 176 × 176). */
  qr?: (lien: string) => ReactNode;
  /** The page's own origin (base address while the server is stopped). */
  origine?: string;
  /** Writes to the system clipboard. */
  copier?: (texte: string) => Promise<void>;
}

export interface Equipe {
  utilisateur: string;
  comptes: Account[];
  /** The invitation on display, null before the first one. */
  affichee: Invitation | null;
  occupe: boolean;
  basculer: () => Promise<void>;
  revoquerSession: (s: SessionWifi) => Promise<void>;
  /** `cree` runs once the collaborator exists (the form empties its secrets). */
  creer: (f: FormulaireCollaborateur, cree: () => void) => Promise<void>;
  inviter: (c: Account) => Promise<void>;
  basculerCompte: (c: Account) => Promise<void>;
  /** `accepte` runs once the code is accepted. */
  verifier: (code: string, accepte: () => void) => Promise<void>;
  exporter: () => Promise<void>;
  importer: (fichier: File) => Promise<void>;
}

export function useEquipe(p: ProprietesEcranEquipe): Equipe {
  const utilisateur = p.compte.identifiant || "proprietaire";
  const [comptes, setComptes] = useState<Account[]>([]);
  const [affichee, setAffichee] = useState<Invitation | null>(null);
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);
  // The props of the last drawing: what an action reads after a wait.
  const props = useRef(p);
  props.current = p;
  const { onComptes, onMessage } = p;

  async function rechargerComptes() {
    try {
      const tous = await listerComptes();
      setComptes(tous);
      onComptes?.(tous);
    } catch (e) {
      onMessage(`Lecture des comptes impossible : ${texteErreur(e)}`);
    }
  }

  useEffect(() => {
    void rechargerComptes();
    // Opening the screen reloads the accounts; later reloads follow each change.
  }, []);

  const baseAdresse = () => {
    const etat = props.current.etatServeur;
    return etat.actif && etat.url_base ? etat.url_base : (props.current.origine ?? window.location.origin);
  };

  async function pousserSiActif(cycle: boolean) {
    if (!props.current.etatServeur.actif) return;
    try {
      await p.echange.pousserSnapshot();
    } catch {
      /* the next exchange round pushes again */
    }
    if (cycle) await p.echange.executer();
  }

  /** Runs one action at a time; a failure becomes the message line. */
  async function action(fn: () => Promise<void>) {
    if (enCours.current) return;
    enCours.current = true;
    setOccupe(true);
    try {
      await fn();
    } catch (e) {
      onMessage(`Opération impossible : ${texteErreur(e)}`);
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  }

  const basculer = () =>
    action(async () => {
      const r = await basculerServeur(p.etatServeur, {
        hote: p.hote,
        invoke: p.invoke,
        utilisateur,
        snapshot: () => p.echange.texteSnapshot(),
      });
      if (r.etat) {
        p.onEtatServeur(r.etat);
        if (r.etat.actif && r.etat.url_base) setAffichee((i) => (i ? { ...i, lien_local: lienLocal(r.etat!.url_base, i.code) } : i));
      }
      onMessage(r.message);
    });

  const revoquerSession = (s: SessionWifi) =>
    action(async () => {
      const message = await revoquerAppareil(s, p.invoke, utilisateur);
      if (message === null) return;
      const etat = props.current.etatServeur;
      p.onEtatServeur({ ...etat, sessions: etat.sessions.filter((x) => x.token !== s.token) });
      onMessage(message);
    });

  const creer = (f: FormulaireCollaborateur, cree: () => void) =>
    action(async () => {
      const r = await creerCollaborateur(f, {
        utilisateur,
        invitations: props.current.invitations,
        baseAdresse: baseAdresse(),
        maintenantMs: maintenantMs(),
      });
      if (!r.ok) {
        onMessage(r.message);
        return;
      }
      p.onInvitations(r.invitations);
      setAffichee(r.invitation);
      cree();
      await rechargerComptes();
      await pousserSiActif(false);
      onMessage(r.message);
    });

  const inviter = (c: Account) =>
    action(async () => {
      const r = await inviterCollaborateur(c, {
        utilisateur,
        invitations: props.current.invitations,
        baseAdresse: baseAdresse(),
        maintenantMs: maintenantMs(),
      });
      p.onInvitations(r.invitations);
      setAffichee(r.invitation);
      await pousserSiActif(false);
      onMessage(r.message);
    });

  const basculerCompte = (c: Account) =>
    action(async () => {
      const r = await basculerCollaborateur(c, utilisateur);
      await rechargerComptes();
      await pousserSiActif(true);
      onMessage(r.message);
    });

  const verifier = (code: string, accepte: () => void) =>
    action(async () => {
      const r = await validerInvitation(code, props.current.invitations, maintenantMs());
      if (r.ok) {
        p.onInvitations(r.invitations);
        accepte();
        await pousserSiActif(false);
      }
      onMessage(r.message);
    });

  const exporter = () =>
    action(async () => {
      const r = await exporterPaquet(p.appareil);
      onMessage(r.message);
    });

  const importer = (fichier: File) =>
    action(async () => {
      let contenu: string | null;
      try {
        contenu = await lireTexteBorne(fichier);
      } catch {
        contenu = null;
      }
      if (contenu === null) {
        onMessage(MESSAGE_PAQUET_INVALIDE);
        return;
      }
      const r = await importerPaquet(contenu, utilisateur);
      if (r.ok) {
        p.onDonneesModifiees();
        if (r.conflits.length > 0) p.onConflits(r.conflits);
        await pousserSiActif(false);
      }
      onMessage(r.message);
    });

  return { utilisateur, comptes, affichee, occupe, basculer, revoquerSession, creer, inviter, basculerCompte, verifier, exporter, importer };
}
