// The snapshot of the owner's data handed to the LAN server: built part by part from the stores,
// kept in memory and brought up to date row by row, with what changed since the previous push.

import { CATALOGUE, TABLES_MODULES } from "../../socle/registres/catalogue";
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
} from "../../socle/donnees/db";
import { APPLICATION } from "../../socle/commun/constantes";
import { fusionnerStructure, type Structure } from "../../socle/registres/structure";
import { CLE_INVITATIONS, invitationsPourServeur, normaliserInvitations, type Invitation } from "./invitations";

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

/** The length of the text `assembler` gives, from the length of each part. */
function longueurAssemblee(longueur: (cle: string) => number): number {
  let total = assembler(() => "").length;
  for (const p of PARTIES) total += longueur(p.cle);
  return total;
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

/** A part's text as it stood at a take: its length now, the text itself when asked for. */
interface PartieFigee {
  longueur: number;
  texte: () => string;
}

/**
 * The JSON of one module table as kept between builds: each row's own text under its key, the
 * keys in the store's order, and the table's text joined from them when asked for. A write to
 * the table costs the rows it named: read again and written out again.
 */
class TableSuivie {
  private lignes = new Map<unknown, string>();
  private ordre: unknown[] = [];
  /** The table's text, joined again when first asked for after a change. */
  private joint: string | null = "[]";
  /** The keys whose row changed since the last mark, and whether the table was read whole since. */
  private touchees = new Set<unknown>();
  private entiere = true;

  get json(): string {
    if (this.joint === null) {
      const textes = new Array<string>(this.ordre.length);
      for (let i = 0; i < this.ordre.length; i++) textes[i] = this.lignes.get(this.ordre[i]) as string;
      this.joint = `[${textes.join(",")}]`;
    }
    return this.joint;
  }

  /** Takes the whole table as read (training rows left out). */
  remplacer(lignes: readonly Enregistrement[]): void {
    this.entiere = true;
    this.lignes.clear();
    this.ordre = [];
    for (const r of lignes) {
      if (r.est_formation === true) continue;
      this.lignes.set(r.id, JSON.stringify(r));
      this.ordre.push(r.id);
    }
    this.joint = null;
  }

  /**
   * Takes these rows as they now are: `undefined` is a row gone, a training row leaves the table.
   * Only the rows that changed count as changed since the mark.
   */
  patcher(cles: readonly unknown[], lignes: readonly (Enregistrement | undefined)[]): void {
    cles.forEach((cle, i) => {
      const r = lignes[i];
      const avant = this.lignes.get(cle);
      if (r === undefined || r.est_formation === true) {
        if (avant === undefined) return;
        this.lignes.delete(cle);
        this.ordre.splice(rang(this.ordre, cle), 1);
      } else {
        const json = JSON.stringify(r);
        if (json === avant) return;
        if (avant === undefined) this.ordre.splice(rang(this.ordre, cle), 0, cle);
        this.lignes.set(cle, json);
      }
      this.touchees.add(cle);
      this.joint = null;
    });
  }

  /** The table's text as it stands now, joined only if asked for later (even after more writes). */
  figer(): PartieFigee {
    const joint = this.joint;
    if (joint !== null) return { longueur: joint.length, texte: () => joint };
    const textes = new Array<string>(this.ordre.length);
    let longueur = 2 + Math.max(0, this.ordre.length - 1);
    for (let i = 0; i < this.ordre.length; i++) {
      textes[i] = this.lignes.get(this.ordre[i]) as string;
      longueur += textes[i].length;
    }
    let texte: string | null = null;
    return { longueur, texte: () => (texte ??= `[${textes.join(",")}]`) };
  }

  /** From now on, the keys patched are counted from here. */
  marquer(): void {
    this.touchees.clear();
    this.entiere = false;
  }

  /**
   * The table's part of a snapshot delta since the mark: each row changed since (a write that
   * left a row as it was does not count), once, as it now stands, with its index in the table
   * ([index, row], rising), the keys of those now gone, and the row count. Null when it cannot be
   * told (read whole since, a key that is not a text), "" when no row changed.
   */
  delta(): string | null {
    if (this.entiere) return null;
    if (this.touchees.size === 0) return "";
    const lignes: Array<[number, string]> = [];
    const supprimees: string[] = [];
    for (const cle of this.touchees) {
      if (typeof cle !== "string") return null;
      const json = this.lignes.get(cle);
      if (json === undefined) supprimees.push(cle);
      else lignes.push([rang(this.ordre, cle), json]);
    }
    lignes.sort((a, b) => a[0] - b[0]);
    return `{"lignes":[${lignes.map(([i, json]) => `[${i},${json}]`).join(",")}],"supprimees":${JSON.stringify(supprimees)},"taille":${this.ordre.length}}`;
  }
}

/** The snapshot as taken by `prendre`, with what changed since the previous take. */
export interface PriseSnapshot {
  /**
   * The snapshot text as it stood at the take, put together on the first call only: with a
   * family archive it is megabytes, and a round that sends a delta never needs it.
   */
  texte: () => string;
  /** The text's length. */
  longueur: number;
  /** This take's mark (-1: none, the next take has no delta). */
  repere: number;
  /** The previous take's mark, null for the first one. */
  depuis: number | null;
  /**
   * The JSON text of a snapshot delta from the previous take's text to this one (the parts other
   * than tables that changed, whole; per module table with changed rows, the rows and the removed
   * keys, see TableSuivie.delta); "{}" when the text is the previous take's; null when it cannot
   * be told.
   */
  delta: string | null;
}

/**
 * Keeps the JSON of each part of the last snapshot and reads again only the parts whose store
 * was written since (the database's change counters), or whose fallback from the page changed.
 * A module table is patched row by row: only the rows named by the writes since the last build
 * are read and written out again. An owner's PC with nothing new reads nothing; one collaborator
 * change reads one row. The text is always the one construireSnapshot gives. Each take
 * (`prendre`) also says which rows changed since the previous take, so that only those cross to
 * the host.
 */
export class CacheSnapshot {
  private parties = new Map<string, { generation: number; memoire: unknown; json: string }>();
  private tables = new Map<string, TableSuivie>();
  private dernier: string | null = null;
  /** The JSON of the parts other than module tables at the last take, and its mark. */
  private prise: { repere: number; json: Map<string, string> } | null = null;
  private reperes = 0;
  /** Builds under way: their tables are patched before their text is put together. */
  private enConstruction = 0;
  /** How many times parts were read again (each time, a new text). */
  constructions = 0;
  /** How many times the whole text was put together. */
  assemblages = 0;
  /** How many parts were read again in all (a table patched by a few rows counts as one). */
  partiesLues = 0;
  /** How many module rows were read in all (whole tables and patched rows). */
  lignesLues = 0;

  async texte(memoire: MemoireSnapshot): Promise<string> {
    await this.actualiser(memoire);
    if (this.dernier === null) {
      this.dernier = assembler((cle) => this.jsonDe(cle));
      this.assemblages++;
    }
    return this.dernier;
  }

  /** Reads again the parts whose store was written (or whose fallback changed) since they were read. */
  private async actualiser(memoire: MemoireSnapshot): Promise<void> {
    const perimees = PARTIES.filter((p) => {
      const c = this.parties.get(p.cle);
      return !c || c.generation !== generationDonnees(p.store) || c.memoire !== p.memoire?.(memoire);
    });
    if (perimees.length === 0) return;
    // Counters are taken before reading: a write that lands meanwhile makes the part stale again.
    const generations = perimees.map((p) => generationDonnees(p.store));
    this.enConstruction++;
    let lus: string[];
    try {
      lus = await transactionDonnees("r", async () => {
        const r: string[] = [];
        for (const p of perimees) {
          if (TABLES_MODULES.includes(p.store)) {
            await this.lireTable(p.store);
            r.push("");
          } else {
            r.push(JSON.stringify(await p.lire(memoire)));
          }
        }
        return r;
      });
    } finally {
      this.enConstruction--;
    }
    perimees.forEach((p, i) => this.parties.set(p.cle, { generation: generations[i], memoire: p.memoire?.(memoire), json: lus[i] }));
    this.partiesLues += perimees.length;
    this.constructions++;
    this.dernier = null;
  }

  /** A part's JSON as it now stands (a module table's is joined when it changed). */
  private jsonDe(cle: string): string {
    const table = this.tables.get(cle);
    return table ? table.json : (this.parties.get(cle) as { json: string }).json;
  }

  /**
   * The text, and the delta that turns the previous take's text into it; marks this take. Taken
   * at once after the reads, with no wait in between, so that no write falls between the text and
   * the mark. The text is only put together when asked for; the parts it is made of are fixed
   * here.
   */
  async prendre(memoire: MemoireSnapshot): Promise<PriseSnapshot> {
    await this.actualiser(memoire);
    const figees = new Map<string, PartieFigee>();
    for (const p of PARTIES) {
      const table = this.tables.get(p.cle);
      const json = table ? null : this.jsonDe(p.cle);
      figees.set(p.cle, table ? table.figer() : { longueur: (json as string).length, texte: () => json as string });
    }
    let texte: string | null = this.dernier;
    const prise = {
      texte: () => {
        if (texte === null) {
          texte = assembler((cle) => (figees.get(cle) as PartieFigee).texte());
          this.assemblages++;
        }
        return texte;
      },
      longueur: longueurAssemblee((cle) => (figees.get(cle) as PartieFigee).longueur),
    };
    const depuis = this.prise?.repere ?? null;
    // Another build (the server's start) is half-way: the tables hold rows its text does not yet.
    // No delta and no mark: the next take's delta cannot be told either, and goes whole.
    if (this.enConstruction > 0) {
      this.prise = null;
      return { ...prise, repere: -1, depuis, delta: null };
    }
    const delta = this.deltaDepuisPrise();
    const json = new Map<string, string>();
    for (const p of PARTIES) if (!TABLES_MODULES.includes(p.cle)) json.set(p.cle, (this.parties.get(p.cle) as { json: string }).json);
    for (const t of this.tables.values()) t.marquer();
    this.prise = { repere: ++this.reperes, json };
    return { ...prise, repere: this.prise.repere, depuis, delta };
  }

  private deltaDepuisPrise(): string | null {
    if (!this.prise) return null;
    const morceaux: string[] = [];
    for (const p of PARTIES) {
      if (TABLES_MODULES.includes(p.cle)) continue;
      const json = (this.parties.get(p.cle) as { json: string }).json;
      if (json !== this.prise.json.get(p.cle)) morceaux.push(`${JSON.stringify(p.cle)}:${json}`);
    }
    const tables: string[] = [];
    for (const table of TABLES_MODULES) {
      const d = this.tables.get(table)?.delta() ?? null;
      if (d === null) return null;
      if (d !== "") tables.push(`${JSON.stringify(table)}:${d}`);
    }
    if (tables.length > 0) morceaux.push(`"tables":{${tables.join(",")}}`);
    return `{${morceaux.join(",")}}`;
  }

  /** Brings a module table up to date: patched from the rows written since its last build, or read whole. */
  private async lireTable(table: string): Promise<void> {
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
  }
}
