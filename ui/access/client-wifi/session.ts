// A collaborator's session with the owner's server: start-up with a kept token, the tables read
// from the server with the offline queue laid over them, remote writes, the replay of the queue,
// sign-out, and the settling of Wi-Fi conflicts. A plain object with subscribers; the shell
// renders from `etat()` and calls the operations.

import { horodatageIso, nouvelUuid } from "../../socle/commun/formats";
import { normaliserRole, permissions } from "../../socle/registres/roles";
import { CLE_JETON_WIFI, ecrireCle, lireCle, retirerCle } from "../../socle/commun/stockage";
import { fusionnerStructure, structureParDefaut, type Structure } from "../../socle/registres/structure";
import { lireVersion, type ChoixConflit, type Conflit } from "../synchro/fusion";
import {
  MESSAGE_RESEAU_INDISPONIBLE,
  deconnecter as posterDeconnexion,
  envoyerMutation,
  lireSnapshot,
  type Chargeur,
  type CompteWifi,
  type Mutation,
  type ReponseConnexion,
} from "./api";
import {
  aEnvoyer,
  adopterAnciennes,
  construireMutation,
  fileDuCompte,
  mettreEnFile,
  poserUne,
  retirerDeFile,
  retirerFicheDeFile,
  superposer,
  type DemandeEcriture,
  type FicheDistante,
  type TablesDistantes,
} from "./file-hors-ligne";
import { estObjet } from "../../socle/commun/objets";
import { heureLocale } from "../../socle/commun/formats";

export const MESSAGE_SESSION_INACTIVE = "Session Wi-Fi non active.";
export const MESSAGE_SESSION_REVOQUEE = "Session révoquée ou expirée.";
export const MESSAGE_SESSION_TERMINEE = "Session expirée ou révoquée par le Propriétaire.";
/** A change the Wi-Fi client queued because the owner's server could not be reached. */
export const MESSAGE_HORS_LIGNE_WIFI = "Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.";
/** A change the owner's server answered with a newer version (409). */
export const MESSAGE_CONFLIT_WIFI = "Conflit de version détecté (HTTP 409) : choisissez la version à conserver.";
export const MESSAGE_REFUS_ROLE = "Action refusée pour votre rôle.";
export const MESSAGE_REFUS = "Action refusée par l'appareil maître.";
export const MESSAGE_DECONNEXION = "Vous avez été déconnecté de l'équipe.";
export const MESSAGE_INACTIVITE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
export const MESSAGE_ARRIERE_PLAN = "Session Wi-Fi fermée après 5 minutes d'inactivité.";
// The server's own texts for the two role refusals, given here too when the browser refuses first.
export const REFUS_LECTEUR = "Rôle Lecteur : accès strictement en lecture seule.";
export const REFUS_SUPPRESSION_OPERATEUR = "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.";
export const MESSAGE_ECHEC_SYNCHRO = `Échec de la synchronisation : ${MESSAGE_RESEAU_INDISPONIBLE}`;

/**
 * What the banner's "Synchroniser" says: nothing before it was pressed, "en-cours" while the round
 * it started runs, then the outcome of the last round (the 4-second rounds keep it current).
 */
export type EtatSynchro = { etat: "repos" } | { etat: "en-cours" } | { etat: "fait"; heure: string } | { etat: "echec"; message: string };

export interface EtatClientWifi {
  jeton: string | null;
  compte: CompteWifi | null;
  structure: Structure;
  /** The server's tables with the queued changes laid over them (module tables only). */
  tables: TablesDistantes;
  enLigne: boolean;
  /** Number of queued changes of the signed-in account. */
  enAttente: number;
  /** Shown by the join page (why the last session ended). */
  messageRejoindre: string;
  synchro: EtatSynchro;
}

export interface ResultatEcritureDistante {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: FicheDistante;
  message?: string;
}

export interface DependancesClient {
  charger: Chargeur;
  /** Conflicts met on a write or a replay, to append to the shell's pending list. */
  surConflits: (conflits: Conflit[]) => void;
}

export class ClientWifi {
  private courant: EtatClientWifi;
  private readonly abonnes = new Set<() => void>();
  /** The tables of the last snapshot, as the server sent them. */
  private tablesServeur: unknown = {};

  constructor(private readonly deps: DependancesClient) {
    this.courant = {
      jeton: null,
      compte: null,
      structure: structureParDefaut(),
      tables: superposer({}, []),
      enLigne: true,
      enAttente: 0,
      messageRejoindre: "",
      synchro: { etat: "repos" },
    };
  }

  etat = (): EtatClientWifi => this.courant;

  abonner = (fn: () => void): (() => void) => {
    this.abonnes.add(fn);
    return () => this.abonnes.delete(fn);
  };

  private changer(partiel: Partial<EtatClientWifi>): void {
    this.courant = { ...this.courant, ...partiel };
    for (const fn of this.abonnes) fn();
  }

  /** The signed-in account's queued changes (the others' wait for their own account). */
  private file(): Mutation[] {
    return fileDuCompte(this.courant.compte?.id);
  }

  /** An account that signs in takes over the untagged changes of an earlier page it could have made. */
  private adopter(compte: CompteWifi): void {
    if (typeof compte.id === "string" && compte.id !== "") adopterAnciennes(compte.id, permissions(normaliserRole(compte.role)));
  }

  // ---------------------------------------------------------------- start and sign-in

  /** Start-up: resumes the session of the token kept in this tab, if the server accepts it. */
  async demarrer(): Promise<void> {
    const jeton = lireCle("session", CLE_JETON_WIFI);
    if (!jeton) return;
    const r = await lireSnapshot(this.deps.charger, jeton);
    if (r.etat === "ok" && r.compte) {
      this.tablesServeur = r.tables ?? {};
      this.adopter(r.compte);
      const file = fileDuCompte(r.compte.id);
      this.changer({
        jeton,
        compte: r.compte,
        structure: fusionnerStructure(r.structure),
        tables: superposer(this.tablesServeur, file),
        enLigne: true,
        enAttente: file.length,
        messageRejoindre: "",
      });
      return;
    }
    retirerCle("session", CLE_JETON_WIFI);
    this.changer({ messageRejoindre: r.etat === "ok" ? "" : r.erreur });
  }

  /** The join page signed in: keep the token and the account, then read the snapshot. */
  async connecte(reponse: ReponseConnexion): Promise<void> {
    ecrireCle("session", CLE_JETON_WIFI, reponse.token);
    this.adopter(reponse.compte);
    this.changer({
      jeton: reponse.token,
      compte: reponse.compte,
      structure: fusionnerStructure(reponse.structure),
      enLigne: true,
      messageRejoindre: "",
    });
    await this.rafraichir();
  }

  // ---------------------------------------------------------------- refresh

  /** Reads the snapshot; a refused session ends here. */
  async rafraichir(): Promise<void> {
    const jeton = this.courant.jeton;
    if (!jeton) return;
    const r = await lireSnapshot(this.deps.charger, jeton);
    if (this.courant.jeton !== jeton) return;
    if (r.etat === "refuse") {
      this.terminer(r.erreur || MESSAGE_SESSION_TERMINEE);
      return;
    }
    if (r.etat === "echec") {
      this.changer({ enLigne: false });
      return;
    }
    const partiel: Partial<EtatClientWifi> = { enLigne: true };
    if (r.structure !== undefined && estObjet(r.structure)) partiel.structure = fusionnerStructure(r.structure);
    if (r.compte) partiel.compte = r.compte;
    const file = this.file();
    if (r.tables) {
      this.tablesServeur = r.tables;
      partiel.tables = superposer(r.tables, file);
    }
    partiel.enAttente = file.length;
    this.changer(partiel);
  }

  // ---------------------------------------------------------------- writes

  /** The workspace's remote write (`onMutationExterne`). */
  ecrire = async (d: DemandeEcriture): Promise<ResultatEcritureDistante> => {
    const jeton = this.courant.jeton;
    const compteId = this.courant.compte?.id;
    if (!jeton || !compteId) return { ok: false, message: MESSAGE_SESSION_INACTIVE };
    // The server refuses these too; refusing here first keeps them out of the offline queue,
    // where they would only wait to be refused.
    const droits = permissions(normaliserRole(this.courant.compte?.role));
    if (!droits.peutEcrire) return { ok: false, message: REFUS_LECTEUR };
    if (d.type === "delete" && !droits.peutSupprimer) return { ok: false, message: REFUS_SUPPRESSION_OPERATEUR };

    const mutation = construireMutation(d, nouvelUuid, horodatageIso());
    const r = await envoyerMutation(this.deps.charger, jeton, mutation, false);
    switch (r.etat) {
      case "session": {
        const message = r.erreur || MESSAGE_SESSION_REVOQUEE;
        this.terminer(message);
        return { ok: false, message };
      }
      case "reseau": {
        const file = mettreEnFile(mutation, compteId);
        this.changer({ enLigne: false, enAttente: file.length, tables: poserUne(this.courant.tables, mutation) });
        return { ok: true, horsLigne: true, record: mutation.record, message: MESSAGE_HORS_LIGNE_WIFI };
      }
      case "conflit":
        if (mutation.type === "upsert" && mutation.record) {
          this.deps.surConflits([{ table: mutation.table, id: String(mutation.record.id), local: mutation.record, distant: r.current, source: "wifi" }]);
          return { ok: false, conflit: true, message: MESSAGE_CONFLIT_WIFI };
        }
        return { ok: false, message: r.erreur || "Conflit de version." };
      case "ok":
        this.changer({ enLigne: true });
        await this.rafraichir();
        return { ok: true, record: r.record ?? mutation.record };
      case "refus":
        return {
          ok: false,
          message: r.erreur || (r.statut === 403 ? MESSAGE_REFUS_ROLE : r.statut === 409 ? "Conflit de version." : MESSAGE_REFUS),
        };
    }
  };

  /**
   * Sends the signed-in account's queued changes in order. A network failure stops the replay and
   * keeps that change and the later ones; a refused session stops it and keeps the queue whole.
   * Other accounts' changes are neither sent nor touched.
   */
  async rejouer(): Promise<void> {
    const jeton = this.courant.jeton;
    const compteId = this.courant.compte?.id;
    if (!jeton || !compteId) return;
    const file = fileDuCompte(compteId);
    if (file.length === 0) return;
    const faites = new Set<string>();
    const conflits: Conflit[] = [];
    let coupure = false;
    for (const m of file) {
      const r = await envoyerMutation(this.deps.charger, jeton, aEnvoyer(m), false);
      if (r.etat === "session") {
        if (this.courant.jeton === jeton) this.terminer(r.erreur || MESSAGE_SESSION_REVOQUEE);
        return;
      }
      if (r.etat === "reseau") {
        coupure = true;
        break;
      }
      if (r.etat === "conflit" && estObjet(m.record)) {
        conflits.push({ table: m.table, id: String(m.record.id), local: m.record, distant: r.current, source: "wifi" });
      }
      faites.add(m.op_uuid);
    }
    const reste = retirerDeFile(faites, compteId);
    // The session may have ended (or another account signed in) while the replay ran.
    if (this.courant.jeton !== jeton) return;
    this.changer({ enAttente: reste.length, ...(coupure ? { enLigne: false } : {}) });
    if (conflits.length > 0) this.deps.surConflits(conflits);
    if (!coupure) await this.rafraichir();
  }

  /** The 4-second tick: replay when changes wait, else refresh. */
  synchroniser = async (): Promise<void> => {
    const jeton = this.courant.jeton;
    if (this.file().length > 0) await this.rejouer();
    else await this.rafraichir();
    // Once "Synchroniser" was pressed, its outcome line follows the later rounds.
    const s = this.courant.synchro.etat;
    if (jeton && this.courant.jeton === jeton && (s === "fait" || s === "echec")) this.changer({ synchro: this.issue() });
  };

  /** The banner's "Synchroniser": the same round at once, with its progress and outcome shown. */
  synchroniserMaintenant = async (): Promise<void> => {
    const jeton = this.courant.jeton;
    if (!jeton || this.courant.synchro.etat === "en-cours") return;
    this.changer({ synchro: { etat: "en-cours" } });
    try {
      await this.synchroniser();
    } finally {
      if (this.courant.jeton === jeton) this.changer({ synchro: this.issue() });
    }
  };

  private issue(): EtatSynchro {
    return this.courant.enLigne ? { etat: "fait", heure: heureLocale(new Date()) } : { etat: "echec", message: MESSAGE_ECHEC_SYNCHRO };
  }

  // ---------------------------------------------------------------- conflicts

  /** Settles a Wi-Fi conflict: keeping the local side sends it again over the server's version. */
  resoudreConflit = async (conflit: Conflit, choix: ChoixConflit): Promise<void> => {
    const jeton = this.courant.jeton;
    const compteId = this.courant.compte?.id;
    if (!jeton || !compteId) throw new Error(MESSAGE_SESSION_INACTIVE);
    if (choix === "local") {
      const mutation: Mutation = { op_uuid: nouvelUuid(), type: "upsert", table: conflit.table, record: conflit.local };
      const version = lireVersion(conflit.distant);
      if (version !== null) mutation.base_version = version;
      mutation.cree_le = horodatageIso();
      const r = await envoyerMutation(this.deps.charger, jeton, mutation, true);
      if (r.etat === "session") {
        const message = r.erreur || MESSAGE_SESSION_REVOQUEE;
        this.terminer(message);
        throw new Error(message);
      }
      if (r.etat === "reseau") throw new Error(MESSAGE_RESEAU_INDISPONIBLE);
      if (r.etat !== "ok") throw new Error((r.etat === "refus" || r.etat === "conflit") && r.erreur ? r.erreur : MESSAGE_REFUS);
    }
    const file = retirerFicheDeFile(conflit.table, conflit.id, compteId);
    this.changer({ enAttente: file.length });
    await this.rafraichir();
  };

  // ---------------------------------------------------------------- sign-out

  /** Sign-out asked by the user or by inactivity: tells the server, then ends the session here. */
  deconnecter = async (message: string = MESSAGE_DECONNEXION): Promise<void> => {
    const jeton = this.courant.jeton;
    retirerCle("session", CLE_JETON_WIFI);
    this.terminer(message);
    if (jeton) await posterDeconnexion(this.deps.charger, jeton);
  };

  /** Every sign-out: token, account and tables forgotten; the queue stays, each change for its own account. */
  private terminer(message: string): void {
    retirerCle("session", CLE_JETON_WIFI);
    this.tablesServeur = {};
    this.changer({
      jeton: null,
      compte: null,
      tables: superposer({}, []),
      enLigne: true,
      enAttente: 0,
      messageRejoindre: message,
      synchro: { etat: "repos" },
    });
  }
}
