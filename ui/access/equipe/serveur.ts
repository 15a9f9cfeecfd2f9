// The owner's side of the LAN server: its state as the host reports it, the snapshot of the
// owner's data handed to it, starting and stopping it, revoking one device.

import { CATALOGUE, TABLES_MODULES } from "../../engine/registres/catalogue";
import {
  clesEcritesDepuis,
  comparerCles,
  generationDonnees,
  lireLignes,
  lireMarqueurs,
  lireMeta,
  lireParametre,
  listerComptes,
  listerTable,
  transactionDonnees,
  type Enregistrement,
} from "../../engine/donnees/db";
import type { CommandesHote, NomCommande } from "../../engine/commun/hote";
import { ajouterJournal } from "../../engine/donnees/journal";
import { APPLICATION } from "../../engine/commun/constantes";
import { fusionnerStructure, type Structure } from "../../engine/registres/structure";
import { CLE_INVITATIONS, invitationsPourServeur, normaliserInvitations, type Invitation } from "./invitations";
import { texteErreur } from "../../engine/commun/erreurs";
import { estObjet } from "../../engine/commun/objets";

/** The host bridge (`invoke` of engine/commun/hote.ts), injected so that tests give a fake host. */
export type InvokeHote = <C extends NomCommande>(commande: C, args: CommandesHote[C]["args"]) => Promise<CommandesHote[C]["resultat"]>;

export const PORT_WIFI = 47820;

/** One signed-in collaborator's browser, as the server lists it. */
export interface SessionWifi {
  [cle: string]: unknown;
  token: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number;
}

export interface EtatServeurWifi {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionWifi[];
  revision: number;
}

/** Before anything is known, and after a stop. */
export function etatServeurRepos(): EtatServeurWifi {
  return { actif: false, ip: "127.0.0.1", port: PORT_WIFI, url_base: "", sessions: [], revision: 0 };
}

/** A JSON text (or object) from the host read as an object; null when it is not one. */
export function lireReponseHote(brut: unknown): { [cle: string]: unknown } | null {
  let v = brut;
  if (typeof v === "string") {
    try {
      v = JSON.parse(v);
    } catch {
      return null;
    }
  }
  return estObjet(v) ? v : null;
}

/** The sessions of a host answer, each with its fields as the team screen uses them. */
export function normaliserSessions(brut: unknown): SessionWifi[] {
  if (!Array.isArray(brut)) return [];
  return brut.filter(estObjet).map((s) => ({
    ...s,
    token: typeof s.token === "string" ? s.token : "",
    identifiant: typeof s.identifiant === "string" ? s.identifiant : "",
    nom_complet: typeof s.nom_complet === "string" ? s.nom_complet : "",
    role: typeof s.role === "string" ? s.role : "",
    device_label: typeof s.device_label === "string" ? s.device_label : "",
    derniere_activite_ms: typeof s.derniere_activite_ms === "number" ? s.derniere_activite_ms : 0,
  }));
}

/** The server status read field by field over the resting values. */
export function normaliserEtatServeur(brut: unknown): EtatServeurWifi {
  const e = etatServeurRepos();
  const o = lireReponseHote(brut);
  if (!o) return e;
  return {
    actif: o.actif === true,
    ip: typeof o.ip === "string" ? o.ip : e.ip,
    port: typeof o.port === "number" && Number.isInteger(o.port) ? o.port : e.port,
    url_base: typeof o.url_base === "string" ? o.url_base : e.url_base,
    sessions: normaliserSessions(o.sessions),
    revision: typeof o.revision === "number" ? o.revision : e.revision,
  };
}

// ---------------------------------------------------------------- snapshot

/** What the page holds in memory, used when the store has nothing yet. */
export interface MemoireSnapshot {
  structure: Structure;
  invitations: readonly Invitation[];
}

/** One part of the snapshot: its key, the store it comes from, and how it is read. */
interface DefinitionPartie {
  cle: string;
  store: string;
  /** The page's own value the part falls back on, when it has one. */
  memoire?: (m: MemoireSnapshot) => unknown;
  lire: (m: MemoireSnapshot) => Promise<unknown>;
}

const PARTIES: readonly DefinitionPartie[] = [
  {
    cle: "structure",
    store: "parametres",
    memoire: (m) => m.structure,
    lire: async (m) => {
      const stockee = await lireParametre("structure");
      return stockee !== undefined ? fusionnerStructure(stockee) : m.structure;
    },
  },
  { cle: "comptes", store: "comptes", lire: () => listerComptes() },
  {
    cle: "invitations",
    store: "meta",
    memoire: (m) => m.invitations,
    lire: async (m) => {
      const stockees = await lireMeta(CLE_INVITATIONS);
      return invitationsPourServeur(Array.isArray(stockees) ? normaliserInvitations(stockees) : m.invitations);
    },
  },
  ...CATALOGUE.map(
    (mod): DefinitionPartie => ({
      cle: mod.table,
      store: mod.table,
      lire: async () => (await listerTable(mod.table)).filter((r) => r.est_formation !== true),
    }),
  ),
  { cle: "tombstones", store: "meta", lire: () => lireMarqueurs() },
];

/** The snapshot text from the JSON of each part, keys in their order, as JSON.stringify writes it. */
function assembler(json: (cle: string) => string): string {
  const tables = CATALOGUE.map((m) => `${JSON.stringify(m.table)}:${json(m.table)}`).join(",");
  return (
    `{"app_nom":${JSON.stringify(APPLICATION.nom)},"app_version":${JSON.stringify(APPLICATION.version)},` +
    `"identifiant_paquet":${JSON.stringify(APPLICATION.identifiantPaquet)},"structure":${json("structure")},` +
    `"comptes":${json("comptes")},"invitations":${json("invitations")},"tables":{${tables}},"tombstones":${json("tombstones")}}`
  );
}

/**
 * The snapshot text: identity, accounts, invitations, every module table without training rows,
 * deletion markers; all read in one transaction.
 */
export async function construireSnapshot(memoire: MemoireSnapshot): Promise<string> {
  const json = new Map<string, string>();
  await transactionDonnees("r", async () => {
    for (const p of PARTIES) json.set(p.cle, JSON.stringify(await p.lire(memoire)));
  });
  return assembler((cle) => json.get(cle) as string);
}

/** Where `cle` belongs in `cles`, kept in the database's key order. */
function rang(cles: readonly unknown[], cle: unknown): number {
  let bas = 0;
  let haut = cles.length;
  while (bas < haut) {
    const milieu = (bas + haut) >> 1;
    if (comparerCles(cles[milieu], cle) < 0) bas = milieu + 1;
    else haut = milieu;
  }
  return bas;
}

/**
 * The JSON of one module table as kept between builds: each row's own text under its key, the
 * keys in the store's order, and the table's text joined from them. A write to the table costs
 * the rows it named: read again, written out again, and the table's text joined once more.
 */
class TableSuivie {
  private lignes = new Map<unknown, string>();
  private ordre: unknown[] = [];
  json = "[]";

  /** Takes the whole table as read (training rows left out). */
  remplacer(lignes: readonly Enregistrement[]): void {
    this.lignes.clear();
    this.ordre = [];
    for (const r of lignes) {
      if (r.est_formation === true) continue;
      this.lignes.set(r.id, JSON.stringify(r));
      this.ordre.push(r.id);
    }
    this.joindre();
  }

  /** Takes these rows as they now are: `undefined` is a row gone, a training row leaves the table. */
  patcher(cles: readonly unknown[], lignes: readonly (Enregistrement | undefined)[]): void {
    cles.forEach((cle, i) => {
      const r = lignes[i];
      const present = this.lignes.has(cle);
      if (r === undefined || r.est_formation === true) {
        if (!present) return;
        this.lignes.delete(cle);
        this.ordre.splice(rang(this.ordre, cle), 1);
        return;
      }
      if (!present) this.ordre.splice(rang(this.ordre, cle), 0, cle);
      this.lignes.set(cle, JSON.stringify(r));
    });
    this.joindre();
  }

  private joindre(): void {
    const textes = new Array<string>(this.ordre.length);
    for (let i = 0; i < this.ordre.length; i++) textes[i] = this.lignes.get(this.ordre[i]) as string;
    this.json = `[${textes.join(",")}]`;
  }
}

/**
 * Keeps the JSON of each part of the last snapshot and reads again only the parts whose store
 * was written since (the database's change counters), or whose fallback from the page changed.
 * A module table is patched row by row: only the rows named by the writes since the last build
 * are read and written out again. An owner's PC with nothing new reads nothing; one collaborator
 * change reads one row. The text is always the one construireSnapshot gives.
 */
export class CacheSnapshot {
  private parties = new Map<string, { generation: number; memoire: unknown; json: string }>();
  private tables = new Map<string, TableSuivie>();
  private dernier: string | null = null;
  /** How many times the text was put together again (for measures and tests). */
  constructions = 0;
  /** How many parts were read again in all (a table patched by a few rows counts as one). */
  partiesLues = 0;
  /** How many module rows were read in all (whole tables and patched rows). */
  lignesLues = 0;

  async texte(memoire: MemoireSnapshot): Promise<string> {
    const perimees = PARTIES.filter((p) => {
      const c = this.parties.get(p.cle);
      return !c || c.generation !== generationDonnees(p.store) || c.memoire !== p.memoire?.(memoire);
    });
    if (perimees.length === 0 && this.dernier !== null) return this.dernier;
    // Counters are taken before reading: a write that lands meanwhile makes the part stale again.
    const generations = perimees.map((p) => generationDonnees(p.store));
    const lus = await transactionDonnees("r", async () => {
      const r: string[] = [];
      for (const p of perimees) r.push(TABLES_MODULES.includes(p.store) ? await this.lireTable(p.store) : JSON.stringify(await p.lire(memoire)));
      return r;
    });
    perimees.forEach((p, i) => this.parties.set(p.cle, { generation: generations[i], memoire: p.memoire?.(memoire), json: lus[i] }));
    this.partiesLues += perimees.length;
    this.constructions++;
    this.dernier = assembler((cle) => (this.parties.get(cle) as { json: string }).json);
    return this.dernier;
  }

  /** A module table's JSON: patched from the rows written since its last build, or read whole. */
  private async lireTable(table: string): Promise<string> {
    const deja = this.parties.get(table);
    let suivie = this.tables.get(table);
    const cles = deja && suivie ? clesEcritesDepuis(table, deja.generation) : null;
    if (!suivie) this.tables.set(table, (suivie = new TableSuivie()));
    if (cles === null) {
      const lignes = await listerTable(table);
      suivie.remplacer(lignes);
      this.lignesLues += lignes.length;
    } else if (cles.size > 0) {
      const liste = [...cles];
      suivie.patcher(liste, await lireLignes(table, liste));
      this.lignesLues += liste.length;
    }
    return suivie.json;
  }
}

// ---------------------------------------------------------------- start, stop, revoke

export const MESSAGE_SANS_HOTE =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";

export interface ContexteServeur {
  hote: boolean;
  invoke: InvokeHote;
  utilisateur: string;
  snapshot: () => Promise<string>;
}

/** The toggle button: stops a running server, starts a stopped one. `etat` is set when it changed. */
export async function basculerServeur(actuel: EtatServeurWifi, ctx: ContexteServeur): Promise<{ etat?: EtatServeurWifi; message: string }> {
  if (!ctx.hote) return { message: MESSAGE_SANS_HOTE };
  const utilisateur = ctx.utilisateur || "proprietaire";
  try {
    if (actuel.actif) {
      await ctx.invoke("arreter_serveur_wifi", {});
      const etat = etatServeurRepos();
      await ajouterJournal(utilisateur, "ARRET_WIFI_LOCAL", "serveur_lan", "arrete");
      return { etat, message: "Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter." };
    }
    const snapshotJson = await ctx.snapshot();
    const etat = normaliserEtatServeur(await ctx.invoke("demarrer_serveur_wifi", { port: PORT_WIFI, snapshotJson }));
    await ajouterJournal(utilisateur, "DEMARRAGE_WIFI_LOCAL", etat.url_base, "actif");
    return {
      etat,
      message: `Partage Wi-Fi local actif sur ${etat.url_base}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
    };
  } catch (e) {
    return { message: `Impossible de basculer le serveur Wi-Fi local : ${texteErreur(e)}` };
  }
}

/** "Révoquer cet appareil": ends that session on the server, journals it. Null when the host failed. */
export async function revoquerAppareil(session: SessionWifi, invoke: InvokeHote, utilisateur: string): Promise<string | null> {
  try {
    await invoke("revoquer_session_wifi", { token: session.token });
  } catch {
    return null;
  }
  const appareil = `${session.identifiant} (${session.device_label})`;
  await ajouterJournal(utilisateur || "proprietaire", "REVOCATION_APPAREIL_WIFI", appareil, session.token.slice(0, 10));
  return `Appareil « ${appareil} » déconnecté et révoqué immédiatement.`;
}
