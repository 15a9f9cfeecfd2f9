// The session: the boot sequence, the collaborator-page flag, the accounts, the current account
// and its lock, the organisation settings, the record counts and the device identifier.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { etatServeurRepos, type EtatServeurWifi } from "../access/equipe/serveur";
import { normaliserInvitations, type Invitation } from "../access/equipe/invitations";
import { creerProprietaire } from "../access/connexion/proprietaire";
import { RAISON_DEMARRAGE } from "../access/connexion/veille";
import { identifiantAppareil } from "../socle/commun/appareil";
import { TITRE_PAGE } from "../socle/commun/constantes";
import { texteErreur } from "../socle/commun/erreurs";
import { CLE_DERNIER_COMPTE, CLE_SESSION_UID, ecrireCle, lireCle, retirerCle } from "../socle/commun/stockage";
import { compterModules } from "../socle/donnees/comptages";
import { listerComptes, type Account } from "../socle/donnees/db";
import { structureParDefaut, type Structure } from "../socle/registres/structure";
import { compteSessionOuverte, lecturesDemarrageArrivees, prendreLecturesDemarrage, type LecturesDemarrage } from "./demarrage";

export interface Session {
  demarre: boolean;
  erreurDemarrage: string;
  /** A collaborator's browser (page served by the owner's LAN server). */
  estSecondaire: boolean;
  compte: Account | null;
  comptes: Account[];
  verrouille: boolean;
  raison: string;
  structure: Structure;
  enregistrementsParModule: { [moduleId: string]: number };
  identifiantAppareil: string;
  /** Signed in and unlocked on the owner's device. */
  ouverte: boolean;
  rafraichirCompteurs(): Promise<void>;
  rechargerComptes(): Promise<void>;
  /** Replaces the settings in memory (they are stored by whoever changed them). */
  changerStructure(structure: Structure): void;
  /** Locks with a reason: the session key goes, the lock screen gets the accounts as they are now. */
  verrouiller(motif: string): void;
  /** First-run completion: the owner's account, the settings, the session. */
  terminerAssistant(identifiant: string, pin: string, structure: Structure): Promise<void>;
  /** Sign-in completion. */
  connecter(compte: Account): void;
  /** The owner's LAN server as the host last reported it (read at boot, then by the team screen and the exchange). */
  etatServeur: EtatServeurWifi;
  setEtatServeur: Dispatch<SetStateAction<EtatServeurWifi>>;
  /** A collaborator's page: the organisation named by the server and the address's invitation code. */
  rejoindre: { structureNom: string; inviteParam: string };
  /** The team invitations (meta "invitations_equipe"). */
  invitations: readonly Invitation[];
  setInvitations(invitations: Invitation[]): void;
  setComptes(comptes: Account[]): void;
}

export interface OptionsSession {
  /** A collaborator's page: resumes its kept Wi-Fi session before the page counts as started. */
  demarrerCollaborateur?: () => Promise<void>;
}

/** The owner's session as the start reads leave it. */
interface EtatDemarre {
  comptes: Account[];
  compte: Account | null;
  verrouille: boolean;
  raison: string;
  etatServeur: EtatServeurWifi | null;
  compteurs: { [moduleId: string]: number } | null;
  structure: Structure;
  invitations: Invitation[];
  appareil: string;
}

function etatDemarre(lues: Extract<LecturesDemarrage, { estSecondaire: false }>): EtatDemarre {
  const tous = lues.comptes;
  let compte: Account | null = null;
  let verrouille = false;
  let raison = "";
  if (tous.length > 0) {
    const ouvert = compteSessionOuverte(tous);
    if (ouvert) compte = ouvert;
    else {
      // The account that last unlocked this PC is offered first; the first account when unknown.
      const dernier = lireCle("local", CLE_DERNIER_COMPTE);
      compte = tous.find((c) => c.id === dernier && c.actif === true) ?? tous[0];
      verrouille = true;
      raison = RAISON_DEMARRAGE;
    }
  }
  return {
    comptes: tous,
    compte,
    verrouille,
    raison,
    etatServeur: lues.etatServeur,
    compteurs: lues.compteurs,
    structure: lues.structure,
    invitations: normaliserInvitations(lues.invitations),
    appareil: identifiantAppareil(),
  };
}

export function useSession(options: OptionsSession = {}): Session {
  // Reads already over (the desktop window mounts once they are): the first render draws the first
  // screen, with no loading render before it.
  const [initial] = useState<(EtatDemarre & { compteursEnCours: Promise<{ [moduleId: string]: number } | null> | null }) | null>(() => {
    const lues = lecturesDemarrageArrivees();
    return lues && !lues.estSecondaire ? { ...etatDemarre(lues), compteursEnCours: lues.compteursEnCours } : null;
  });
  const [demarre, setDemarre] = useState(initial !== null);
  const [erreurDemarrage, setErreurDemarrage] = useState("");
  const [estSecondaire, setEstSecondaire] = useState(false);
  const [compte, setCompte] = useState<Account | null>(initial?.compte ?? null);
  const [comptes, setComptes] = useState<Account[]>(initial?.comptes ?? []);
  const [verrouille, setVerrouille] = useState(initial?.verrouille ?? false);
  const [raison, setRaison] = useState(initial?.raison ?? "");
  const [structure, setStructure] = useState<Structure>(() => initial?.structure ?? structureParDefaut());
  const [compteurs, setCompteurs] = useState<{ [moduleId: string]: number }>(initial?.compteurs ?? {});
  const [appareil, setAppareil] = useState(initial?.appareil ?? "");
  const [etatServeur, setEtatServeur] = useState<EtatServeurWifi>(() => initial?.etatServeur ?? etatServeurRepos());
  const [invitations, setInvitations] = useState<Invitation[]>(initial?.invitations ?? []);
  const initialPris = useRef(initial);
  const demarrerCollaborateur = useRef(options.demarrerCollaborateur);
  const [rejoindre, setRejoindre] = useState({ structureNom: "", inviteParam: "" });

  // Counts read after the first screen apply only when no count has been asked since.
  const demandesCompteurs = useRef(0);
  const suivreCompteurs = useCallback((enCours: Promise<{ [moduleId: string]: number } | null> | null) => {
    if (!enCours) return;
    const demande = demandesCompteurs.current;
    void enCours.then((c) => {
      if (c && demande === demandesCompteurs.current) setCompteurs(c);
    });
  }, []);

  const rafraichirCompteurs = useCallback(async () => {
    demandesCompteurs.current++;
    try {
      setCompteurs(await compterModules());
    } catch {
      /* counts stay as they were; the screens report their own failures */
    }
  }, []);

  const rechargerComptes = useCallback(async () => {
    try {
      setComptes(await listerComptes());
    } catch {
      /* the list stays as it was */
    }
  }, []);

  const bootLance = useRef(false);
  useEffect(() => {
    if (bootLance.current) return;
    bootLance.current = true;
    performance.mark("kalixo:boot-start");
    document.title = TITRE_PAGE;
    if (initialPris.current) {
      // Drawn from the reads at the first render: they are taken, and nothing is read again.
      suivreCompteurs(initialPris.current.compteursEnCours);
      void prendreLecturesDemarrage();
      return;
    }
    (async () => {
      const lues = await prendreLecturesDemarrage();
      if (lues.estSecondaire) {
        setEstSecondaire(true);
        setRejoindre({ structureNom: lues.detection.structure_nom, inviteParam: lues.detection.inviteParam });
        await demarrerCollaborateur.current?.();
        setDemarre(true);
        return;
      }
      const e = etatDemarre(lues);
      setComptes(e.comptes);
      if (e.compte) {
        setCompte(e.compte);
        setVerrouille(e.verrouille);
        if (e.verrouille) setRaison(e.raison);
      }
      if (e.etatServeur) setEtatServeur(e.etatServeur);
      if (e.compteurs) setCompteurs(e.compteurs);
      suivreCompteurs(lues.compteursEnCours);
      setStructure(e.structure);
      setInvitations(e.invitations);
      setAppareil(e.appareil);
      setDemarre(true);
    })().catch((e: unknown) => {
      setErreurDemarrage(`Impossible d'ouvrir les données locales de l'application : ${texteErreur(e)}`);
    });
  }, [suivreCompteurs]);

  const verrouiller = useCallback(
    (motif: string) => {
      retirerCle("session", CLE_SESSION_UID);
      setRaison(motif);
      setVerrouille(true);
      void rechargerComptes();
    },
    [rechargerComptes],
  );

  const terminerAssistant = useCallback(
    async (identifiant: string, pin: string, s: Structure) => {
      const c = await creerProprietaire(identifiant, pin, s);
      ecrireCle("session", CLE_SESSION_UID, c.id);
      ecrireCle("local", CLE_DERNIER_COMPTE, c.id);
      // Counted before the switch, so that the wizard is done (and its draft gone) by the time
      // the home screen shows.
      await rafraichirCompteurs();
      setCompte(c);
      setComptes([c]);
      setVerrouille(false);
      setRaison("");
      setStructure(s);
    },
    [rafraichirCompteurs],
  );

  const connecter = useCallback(
    (c: Account) => {
      ecrireCle("session", CLE_SESSION_UID, c.id);
      ecrireCle("local", CLE_DERNIER_COMPTE, c.id);
      setCompte(c);
      setVerrouille(false);
      setRaison("");
      void rafraichirCompteurs();
    },
    [rafraichirCompteurs],
  );

  const ouverte = demarre && !estSecondaire && compte !== null && !verrouille;
  return useMemo(
    () => ({
      demarre,
      erreurDemarrage,
      estSecondaire,
      compte,
      comptes,
      verrouille,
      raison,
      structure,
      enregistrementsParModule: compteurs,
      identifiantAppareil: appareil,
      ouverte,
      rafraichirCompteurs,
      rechargerComptes,
      changerStructure: setStructure,
      verrouiller,
      terminerAssistant,
      connecter,
      etatServeur,
      setEtatServeur,
      invitations,
      setInvitations,
      setComptes,
      rejoindre,
    }),
    [demarre, erreurDemarrage, estSecondaire, compte, comptes, verrouille, raison, structure, compteurs, appareil, ouverte, rafraichirCompteurs, rechargerComptes, verrouiller, terminerAssistant, connecter, etatServeur, invitations, rejoindre],
  );
}
