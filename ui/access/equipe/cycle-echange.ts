// The owner-side exchange with the LAN server, every 2 s while it runs and at once on request:
// pull what collaborators sent, write each change through the record write as its author,
// take the server's accounts and invitations, then push a fresh snapshot. Rounds never overlap.
//
// Only the five module tables take changes from collaborators: a change naming any other store
// (accounts, settings, journal...) is refused and journaled, never written.
//
// The host keeps a pulled batch until the page acknowledges it (`conserver`, then
// `acquitter_mutations_wifi`): a page reloaded or killed while writing gets the same batch again
// (a change written twice is harmless, its `op_uuid` is stored with it). A change the database
// fails to write waits, with the ones after it, for the next round.
//
// A change made against an older version than the row now stored here (the owner edited it since
// the server's copy was taken) is not written: it goes to the conflict dialogue.

import { TABLES_MODULES } from "../../socle/registres/catalogue";
import {
  ecrireCompte,
  ecrireEnregistrement,
  ecrireEnregistrementSurVersion,
  ecrireMeta,
  lireMeta,
  listerComptes,
  supprimerEnregistrements,
  type Account,
} from "../../socle/donnees/db";
import { ajouterJournal } from "../../socle/donnees/journal";
import type { Conflit } from "../synchro/fusion";
import { CLE_INVITATIONS, normaliserInvitations, type Invitation } from "./invitations";
import { lireReponseHote, normaliserSessions, type InvokeHote, type SessionWifi } from "./serveur";
import type { CacheSnapshot, MemoireSnapshot } from "./snapshot";
import { estObjet } from "../../socle/commun/objets";

export const PERIODE_CYCLE_MS = 2000;
/** The host refuses larger snapshot deltas (lan_server/limits.hpp). */
export const TAILLE_MAX_DELTA = 4 * 1024 * 1024;
export const UTILISATEUR_PAR_DEFAUT = "collab_wifi";

export interface DependancesCycle {
  invoke: InvokeHote;
  cache: CacheSnapshot;
  /** The page's structure and invitation list, used when the store has none. */
  memoire: () => MemoireSnapshot;
  /** Accounts changed on the server were stored: the accounts as they now are. */
  surComptes?: (comptes: Account[]) => void;
  /** The server's invitation statuses were taken into the list: the list as it now is. */
  surInvitations?: (invitations: Invitation[]) => void;
  /** At least one change was written: refresh the home counters. */
  surDonnees?: () => void;
  /** Sessions and revision from the pull. */
  surServeur?: (maj: { sessions?: SessionWifi[]; revision?: number }) => void;
  /** Changes made against an older version than the owner's row: for the conflict dialogue. */
  surConflits?: (conflits: Conflit[]) => void;
}

export interface BilanCycle {
  appliquees: number;
  refusees: number;
  /** Changes sent to the conflict dialogue, when any. */
  conflits?: number;
  /** Changes left on the host for the next round (the database failed), when any. */
  reportees?: number;
  /** The failure that ended the round early, if any. */
  erreur?: string;
}

function texte(v: unknown): string {
  return v === undefined || v === null ? "" : String(v);
}

/** A delta goes when it is well under the host's limit and saves most of the text. */
function deltaVautLaPeine(delta: string, longueurTexte: number): boolean {
  return delta.length <= TAILLE_MAX_DELTA && delta.length * 2 <= longueurTexte;
}

type Issue =
  | { etat: "ecrite" }
  | { etat: "conflit"; conflit: Conflit }
  /** The change can never be written: journaled and dropped. */
  | { etat: "refusee"; raison: string }
  /** The database failed: tried again at the next round. */
  | { etat: "reessayer"; raison: string };

function baseVersion(v: unknown): number | null {
  return typeof v === "number" && Number.isInteger(v) && v >= 0 ? v : null;
}

/** Writes one pulled change; says why when it cannot. */
async function appliquerMutation(m: { [cle: string]: unknown }, utilisateur: string): Promise<Issue> {
  const table = texte(m.table);
  if (!TABLES_MODULES.includes(table)) return { etat: "refusee", raison: `Table hors catalogue : ${table || "(vide)"}` };
  try {
    if (m.type === "upsert") {
      if (!estObjet(m.record)) return { etat: "refusee", raison: "Enregistrement manquant." };
      // Saved from a collaborator's form: a real record, never one that clearing examples removes.
      // The operation id makes a change handed over again (after a reload) a no-op.
      const valeurs: { [cle: string]: unknown } = { ...m.record, est_exemple: false };
      if (texte(valeurs.op_uuid) === "" && texte(m.op_uuid) !== "") valeurs.op_uuid = texte(m.op_uuid);
      const base = baseVersion(m.base_version);
      if (base === null) {
        await ecrireEnregistrement(table, valeurs, utilisateur);
        return { etat: "ecrite" };
      }
      const r = await ecrireEnregistrementSurVersion(table, valeurs, utilisateur, base);
      if (r.conflit) return { etat: "conflit", conflit: { table, id: String(r.conflit.id), local: r.conflit, distant: m.record, source: "wifi" } };
      return { etat: "ecrite" };
    }
    if (m.type === "delete") {
      if (texte(m.id) === "") return { etat: "refusee", raison: "Identifiant à supprimer manquant." };
      await supprimerEnregistrements(table, [texte(m.id)], utilisateur);
      return { etat: "ecrite" };
    }
    return { etat: "refusee", raison: `Type de mutation inconnu : ${texte(m.type)}` };
  } catch (e) {
    return { etat: "reessayer", raison: `Échec d'application : ${e instanceof Error ? e.message : String(e)}` };
  }
}

/**
 * What the server's account list brings to the stored accounts: only what the server itself
 * changes, the first access of a collaborator (new salt and hashes, `premier_acces` cleared) for
 * an account still waiting for it here. Role, status and the rest stay as they are here, so a
 * revocation or a role change made meanwhile is kept. The accounts to write.
 */
export function premiersAccesDuServeur(locaux: readonly Account[], serveur: readonly unknown[]): Account[] {
  const parId = new Map(locaux.map((a) => [String(a.id), a]));
  const aEcrire: Account[] = [];
  for (const s of serveur) {
    if (!estObjet(s)) continue;
    const local = parId.get(texte(s.id));
    if (!local || local.premier_acces !== true || s.premier_acces !== false) continue;
    const { sel_hex, pin_hash_hex, mot_de_passe_hash_hex } = s;
    if (![sel_hex, pin_hash_hex, mot_de_passe_hash_hex].every((h) => typeof h === "string" && h !== "")) continue;
    aEcrire.push({ ...local, sel_hex, pin_hash_hex, mot_de_passe_hash_hex, premier_acces: false } as Account);
  }
  return aEcrire;
}

/** An invitation's status only moves forward: active, reserved, then used or expired; cancelled stays. */
function rangStatut(statut: unknown): number {
  if (statut === "reservee") return 1;
  if (statut === "consommee" || statut === "expiree") return 2;
  if (statut === "annulee") return 3;
  return 0;
}

/**
 * The page's invitation list with the statuses that the server moved forward (the same code for
 * the same collaborator). The list itself (new invitations, the 30 kept) stays the page's.
 */
export function statutsDuServeur(locales: readonly Invitation[], serveur: readonly unknown[]): Invitation[] {
  return locales.map((i) => {
    const s = serveur.find((x) => estObjet(x) && texte(x.code) === texte(i.code) && texte(x.collaborateur_id) === texte(i.collaborateur_id));
    return estObjet(s) && rangStatut(s.statut) > rangStatut(i.statut) ? { ...i, statut: String(s.statut) } : i;
  });
}

export class CycleEchange {
  private enCours = false;
  private minuterie: ReturnType<typeof setInterval> | null = null;
  /**
   * The last snapshot the host took: the token it holds it under, the cache's mark for it, and its
   * text when the page put it together (not after a delta).
   */
  private dernierPousse: { texte: string | null; jeton: string; repere: number } | null = null;
  private poussees = 0;

  constructor(private readonly deps: DependancesCycle) {}

  /** True while the 2-second timer runs. */
  get demarre(): boolean {
    return this.minuterie !== null;
  }

  demarrer(periode = PERIODE_CYCLE_MS): void {
    if (this.minuterie) return;
    this.minuterie = setInterval(() => void this.executer(), periode);
  }

  arreter(): void {
    if (this.minuterie) clearInterval(this.minuterie);
    this.minuterie = null;
  }

  /** The snapshot text, built again only when the data changed since the last one. */
  texteSnapshot(): Promise<string> {
    return this.deps.cache.texte(this.deps.memoire());
  }

  /**
   * Hands the current snapshot to the server. A text the host already holds (the last one pushed,
   * unchanged since) is named by its token rather than sent again: with 10 000 records that is
   * megabytes copied into the host every two seconds for nothing. A text that changed goes as a
   * delta from the one the host holds (the rows changed since, with their place), which the host
   * patches into its copy; the host answers exactly as for the text itself. Neither puts the text
   * together: the cache's delta since the push tells whether anything changed. When the host no
   * longer knows the token (restarted, or another text came in between) or asks for the whole
   * text, the text goes whole, in the same round.
   */
  async pousserSnapshot(): Promise<void> {
    const prise = await this.deps.cache.prendre(this.deps.memoire());
    const { repere, depuis, delta } = prise;
    let dernier = this.dernierPousse;
    this.dernierPousse = null;
    // The delta runs from the take the host's copy was pushed at: "{}" is that very text.
    const suite = dernier !== null && delta !== null && depuis === dernier.repere;
    const meme = dernier !== null && (suite ? delta === "{}" : dernier.texte !== null && dernier.texte === prise.texte());
    if (dernier && meme) {
      try {
        await this.deps.invoke("maj_snapshot_wifi", { snapshotJson: "", memeTexteQue: dernier.jeton });
        this.dernierPousse = { texte: dernier.texte, jeton: dernier.jeton, repere };
        return;
      } catch {
        dernier = null; // pushed whole below
      }
    }
    const jeton = `${Date.now().toString(36)}-${++this.poussees}`;
    if (dernier && suite && delta !== null && deltaVautLaPeine(delta, prise.longueur)) {
      try {
        const r = lireReponseHote(await this.deps.invoke("maj_snapshot_delta_wifi", { base: dernier.jeton, jeton, deltaJson: delta }));
        if (r?.ok === true) {
          this.dernierPousse = { texte: null, jeton, repere };
          return;
        }
      } catch {
        // Pushed whole below.
      }
    }
    const texte = prise.texte();
    await this.deps.invoke("maj_snapshot_wifi", { snapshotJson: texte, jeton });
    this.dernierPousse = { texte, jeton, repere };
  }

  /** One round; null when another round is still running. Never rejects. */
  async executer(): Promise<BilanCycle | null> {
    if (this.enCours) return null;
    this.enCours = true;
    const bilan: BilanCycle = { appliquees: 0, refusees: 0 };
    try {
      const tire = lireReponseHote(await this.deps.invoke("tirer_mutations_wifi", { conserver: true }));
      if (!tire) throw new Error("Réponse illisible du serveur Wi-Fi local.");
      // Without a mark the host has already forgotten the batch: nothing can wait for later.
      const accuse = typeof tire.accuse === "number" && Number.isInteger(tire.accuse) ? tire.accuse : null;

      const mutations = Array.isArray(tire.mutations) ? tire.mutations : [];
      const conflits: Conflit[] = [];
      let traitees = 0;
      for (const brut of mutations) {
        const m = estObjet(brut) ? brut : {};
        const utilisateur = texte(m.utilisateur) || UTILISATEUR_PAR_DEFAUT;
        const issue = await appliquerMutation(m, utilisateur);
        if (issue.etat === "reessayer" && accuse !== null) break;
        traitees++;
        if (issue.etat === "ecrite") {
          bilan.appliquees++;
          continue;
        }
        if (issue.etat === "conflit") {
          conflits.push(issue.conflit);
          continue;
        }
        bilan.refusees++;
        const id = estObjet(m.record) ? texte(m.record.id) : texte(m.id);
        try {
          await ajouterJournal(utilisateur, "MUTATION_REFUSEE", `${texte(m.table)}:${id}`, issue.raison);
        } catch {
          /* the refusal stands even when it cannot be journaled */
        }
      }
      if (conflits.length > 0) {
        bilan.conflits = conflits.length;
        this.deps.surConflits?.(conflits);
      }
      if (traitees < mutations.length) bilan.reportees = mutations.length - traitees;

      if (Array.isArray(tire.comptes_maj) && tire.comptes_maj.length > 0) {
        for (const c of premiersAccesDuServeur(await listerComptes(), tire.comptes_maj)) await ecrireCompte(c);
        this.deps.surComptes?.(await listerComptes());
      }
      if (Array.isArray(tire.invitations_maj)) {
        const stockees = await lireMeta(CLE_INVITATIONS);
        const locales = Array.isArray(stockees) ? normaliserInvitations(stockees) : [...this.deps.memoire().invitations];
        const invitations = statutsDuServeur(locales, tire.invitations_maj);
        await ecrireMeta(CLE_INVITATIONS, invitations);
        this.deps.surInvitations?.(invitations);
      }
      // Written (or settled) here: the host may forget them. The changes after one that failed
      // stay on the host, in their order, for the next round.
      if (accuse !== null && (traitees > 0 || tire.comptes_maj != null || tire.invitations_maj != null)) {
        await this.deps.invoke("acquitter_mutations_wifi", { accuse: accuse - (mutations.length - traitees) });
      }
      if (bilan.appliquees > 0) this.deps.surDonnees?.();
      const maj: { sessions?: SessionWifi[]; revision?: number } = {};
      if (Array.isArray(tire.sessions)) maj.sessions = normaliserSessions(tire.sessions);
      if (typeof tire.revision === "number") maj.revision = tire.revision;
      this.deps.surServeur?.(maj);

      await this.pousserSnapshot();
    } catch (e) {
      bilan.erreur = e instanceof Error ? e.message : String(e);
    } finally {
      this.enCours = false;
    }
    return bilan;
  }
}
