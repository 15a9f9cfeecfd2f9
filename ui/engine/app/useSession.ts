// The session: the boot sequence, the collaborator-page flag, the accounts, the current account
// and its lock, the organisation settings, the record counts and the device identifier.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { detecterCollaborateur } from "../../access/client-wifi/detection";
import { etatServeurInitial, lireEtatServeur, type EtatServeurLan } from "../../access/equipe/etat-serveur";
import { creerProprietaire } from "../../access/connexion/proprietaire";
import { RAISON_DEMARRAGE } from "../../access/connexion/veille";
import { identifiantAppareil } from "../commun/appareil";
import { TITRE_PAGE } from "../commun/constantes";
import { texteErreur } from "../commun/erreurs";
import { hotePresent } from "../commun/hote";
import { CLE_SESSION_UID, ecrireCle, lireCle, retirerCle } from "../commun/stockage";
import { compterModules } from "../donnees/comptages";
import { lireMeta, lireStructure, listerComptes, type Account } from "../donnees/db";
import { structureParDefaut, type Structure } from "../registres/structure";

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
  /** Locks with a reason: the session key goes, the lock screen gets the accounts as they are now. */
  verrouiller(motif: string): void;
  /** First-run completion: the owner's account, the settings, the session. */
  terminerAssistant(identifiant: string, pin: string, structure: Structure): Promise<void>;
  /** Sign-in completion. */
  connecter(compte: Account): void;
  /** Takes an identity that a screen has just stored. */
  changerStructure(structure: Structure): void;
}

export function useSession(): Session {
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
  // Held for the team screen and the owner-side exchange, which read them.
  const [, setEtatServeur] = useState<EtatServeurLan>(() => etatServeurInitial());
  const [, setInvitations] = useState<unknown[]>([]);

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
    document.title = TITRE_PAGE;
    (async () => {
      const detection = await detecterCollaborateur({
        hotePresent: hotePresent(),
        adresse: window.location.href,
        marqueurServeur: document.querySelector('meta[name="kalixo-wifi-host"]') !== null,
        charger: (chemin, init) => fetch(chemin, init),
      });
      if (detection.estSecondaire) {
        setEstSecondaire(true);
        setDemarre(true);
        return;
      }
      const tous = await listerComptes();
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
      setStructure(await lireStructure());
      const invitations = await lireMeta("invitations_equipe");
      if (Array.isArray(invitations)) setInvitations(invitations);
      setAppareil(identifiantAppareil());
      if (hotePresent()) {
        try {
          setEtatServeur(await lireEtatServeur());
        } catch {
          /* the server status stays at rest */
        }
      }
      await rafraichirCompteurs();
      setDemarre(true);
    })().catch((e: unknown) => {
      setErreurDemarrage(`Impossible d'ouvrir les données locales de l'application : ${texteErreur(e)}`);
    });
  }, [rafraichirCompteurs]);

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
      verrouiller,
      terminerAssistant,
      connecter,
      changerStructure: setStructure,
    }),
    [demarre, erreurDemarrage, estSecondaire, compte, comptes, verrouille, raison, structure, compteurs, appareil, ouverte, rafraichirCompteurs, rechargerComptes, verrouiller, terminerAssistant, connecter],
  );
}
