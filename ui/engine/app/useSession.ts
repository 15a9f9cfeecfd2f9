// The session: the boot sequence, the collaborator-page flag, the accounts, the current account
// and its lock, the organisation settings, the record counts and the device identifier.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { etatServeurRepos, type EtatServeurWifi } from "../../access/equipe/serveur";
import { normaliserInvitations, type Invitation } from "../../access/equipe/invitations";
import { creerProprietaire } from "../../access/connexion/proprietaire";
import { RAISON_DEMARRAGE } from "../../access/connexion/veille";
import { identifiantAppareil } from "../commun/appareil";
import { TITRE_PAGE } from "../commun/constantes";
import { texteErreur } from "../commun/erreurs";
import { CLE_SESSION_UID, ecrireCle, lireCle, retirerCle } from "../commun/stockage";
import { compterModules } from "../donnees/comptages";
import { listerComptes, type Account } from "../donnees/db";
import { structureParDefaut, type Structure } from "../registres/structure";
import { prendreLecturesDemarrage } from "./demarrage";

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

export function useSession(options: OptionsSession = {}): Session {
  const [demarre, setDemarre] = useState(false);
  const [erreurDemarrage, setErreurDemarrage] = useState("");
  const [estSecondaire, setEstSecondaire] = useState(false);
  const [compte, setCompte] = useState<Account | null>(null);
  const [comptes, setComptes] = useState<Account[]>([]);
  const [verrouille, setVerrouille] = useState(false);
  const [raison, setRaison] = useState("");
  const [structure, setStructure] = useState<Structure>(() => structureParDefaut());
  const [compteurs, setCompteurs] = useState<{ [moduleId: string]: number }>({});
  const [appareil, setAppareil] = useState("");
  const [etatServeur, setEtatServeur] = useState<EtatServeurWifi>(() => etatServeurRepos());
  const [invitations, setInvitations] = useState<Invitation[]>([]);
  const demarrerCollaborateur = useRef(options.demarrerCollaborateur);
  const [rejoindre, setRejoindre] = useState({ structureNom: "", inviteParam: "" });

  const rafraichirCompteurs = useCallback(async () => {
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
    (async () => {
      const lues = await prendreLecturesDemarrage();
      if (lues.estSecondaire) {
        setEstSecondaire(true);
        setRejoindre({ structureNom: lues.detection.structure_nom, inviteParam: lues.detection.inviteParam });
        await demarrerCollaborateur.current?.();
        setDemarre(true);
        return;
      }
      const tous = lues.comptes;
      setComptes(tous);
      if (tous.length > 0) {
        const uid = lireCle("session", CLE_SESSION_UID);
        const ouvert = tous.find((c) => c.id === uid && c.actif === true);
        if (ouvert) {
          setCompte(ouvert);
          setVerrouille(false);
        } else {
          setCompte(tous[0]);
          setVerrouille(true);
          setRaison(RAISON_DEMARRAGE);
        }
      }
      if (lues.etatServeur) setEtatServeur(lues.etatServeur);
      if (lues.compteurs) setCompteurs(lues.compteurs);
      setStructure(lues.structure);
      setInvitations(normaliserInvitations(lues.invitations));
      setAppareil(identifiantAppareil());
      setDemarre(true);
    })().catch((e: unknown) => {
      setErreurDemarrage(`Impossible d'ouvrir les données locales de l'application : ${texteErreur(e)}`);
    });
  }, []);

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
