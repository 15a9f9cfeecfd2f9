// The owner-side exchange with the LAN server, every 2 s while it runs and at once on request:
// pull what collaborators sent, write each change through the record write as its author,
// take the server's accounts and invitations, then push a fresh snapshot. Rounds never overlap.
//
// Only the five module tables take changes from collaborators: a change naming any other store
// (accounts, settings, journal...) is refused and journaled, never written. Each change is
// applied on its own, so that one failing change does not cost the ones after it (the server
// hands each change over only once).

import { TABLES_MODULES } from "../../engine/registres/catalogue";
import { ecrireCompte, ecrireEnregistrement, ecrireMeta, listerComptes, supprimerEnregistrements, type Account } from "../../engine/donnees/db";
import { ajouterJournal } from "../../engine/donnees/journal";
import { CLE_INVITATIONS, normaliserInvitations, type Invitation } from "./invitations";
import { lireReponseHote, normaliserSessions, type CacheSnapshot, type InvokeHote, type MemoireSnapshot, type SessionWifi } from "./serveur";

export const PERIODE_CYCLE_MS = 2000;
export const UTILISATEUR_PAR_DEFAUT = "collab_wifi";

export interface DependancesCycle {
  invoke: InvokeHote;
  cache: CacheSnapshot;
  /** The page's structure and invitation list, used when the store has none. */
  memoire: () => MemoireSnapshot;
  /** Accounts changed on the server were stored: the accounts as they now are. */
  surComptes?: (comptes: Account[]) => void;
  /** The server's invitation list became the list. */
  surInvitations?: (invitations: Invitation[]) => void;
  /** At least one change was written: refresh the home counters. */
  surDonnees?: () => void;
  /** Sessions and revision from the pull. */
  surServeur?: (maj: { sessions?: SessionWifi[]; revision?: number }) => void;
}

export interface BilanCycle {
  appliquees: number;
  refusees: number;
  /** The failure that ended the round early, if any. */
  erreur?: string;
}

function estObjet(v: unknown): v is { [cle: string]: unknown } {
  return !!v && typeof v === "object" && !Array.isArray(v);
}

function texte(v: unknown): string {
  return v === undefined || v === null ? "" : String(v);
}

type Issue = { ok: true } | { ok: false; raison: string };

/** Writes one pulled change; says why when it cannot. */
async function appliquerMutation(m: { [cle: string]: unknown }, utilisateur: string): Promise<Issue> {
  const table = texte(m.table);
  if (!TABLES_MODULES.includes(table)) return { ok: false, raison: `Table hors catalogue : ${table || "(vide)"}` };
  try {
    if (m.type === "upsert") {
      if (!estObjet(m.record)) return { ok: false, raison: "Enregistrement manquant." };
      await ecrireEnregistrement(table, m.record, utilisateur);
      return { ok: true };
    }
    if (m.type === "delete") {
      if (texte(m.id) === "") return { ok: false, raison: "Identifiant à supprimer manquant." };
      await supprimerEnregistrements(table, [texte(m.id)], utilisateur);
      return { ok: true };
    }
    return { ok: false, raison: `Type de mutation inconnu : ${texte(m.type)}` };
  } catch (e) {
    return { ok: false, raison: `Échec d'application : ${e instanceof Error ? e.message : String(e)}` };
  }
}

export class CycleEchange {
  private enCours = false;
  private minuterie: ReturnType<typeof setInterval> | null = null;
  /** The last text the host took whole, and the token it was pushed with. */
  private dernierPousse: { texte: string; jeton: string } | null = null;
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
   * megabytes copied into the host every two seconds for nothing. The host answers exactly as for
   * the text itself; when it no longer knows the token (restarted, or another text came in between)
   * the text goes whole, in the same round.
   */
  async pousserSnapshot(): Promise<void> {
    const texte = await this.texteSnapshot();
    const dernier = this.dernierPousse;
    if (dernier && dernier.texte === texte) {
      try {
        await this.deps.invoke("maj_snapshot_wifi", { snapshotJson: "", memeTexteQue: dernier.jeton });
        return;
      } catch {
        // Pushed whole below.
      }
    }
    this.dernierPousse = null;
    const jeton = `${Date.now().toString(36)}-${++this.poussees}`;
    await this.deps.invoke("maj_snapshot_wifi", { snapshotJson: texte, jeton });
    this.dernierPousse = { texte, jeton };
  }

  /** One round; null when another round is still running. Never rejects. */
  async executer(): Promise<BilanCycle | null> {
    if (this.enCours) return null;
    this.enCours = true;
    const bilan: BilanCycle = { appliquees: 0, refusees: 0 };
    try {
      const tire = lireReponseHote(await this.deps.invoke("tirer_mutations_wifi", {}));
      if (!tire) throw new Error("Réponse illisible du serveur Wi-Fi local.");

      const mutations = Array.isArray(tire.mutations) ? tire.mutations : [];
      for (const brut of mutations) {
        const m = estObjet(brut) ? brut : {};
        const utilisateur = texte(m.utilisateur) || UTILISATEUR_PAR_DEFAUT;
        const issue = await appliquerMutation(m, utilisateur);
        if (issue.ok) {
          bilan.appliquees++;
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

      if (Array.isArray(tire.comptes_maj) && tire.comptes_maj.length > 0) {
        for (const c of tire.comptes_maj) if (estObjet(c) && texte(c.id) !== "") await ecrireCompte(c as unknown as Account);
        this.deps.surComptes?.(await listerComptes());
      }
      if (Array.isArray(tire.invitations_maj)) {
        const invitations = normaliserInvitations(tire.invitations_maj);
        await ecrireMeta(CLE_INVITATIONS, invitations);
        this.deps.surInvitations?.(invitations);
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
