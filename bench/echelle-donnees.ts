// Data of the scale benchmark, built in Node: a family archive of N records spread over the five
// modules (one entry after another, day after day, over two years), each created then modified
// once, and the journal those writes leave: a CREATION and a MODIFICATION entry per record,
// chained by SHA-256 from the last entry already stored. The expected figures the page must show
// are computed with the application's own list logic.
import { CATALOGUE, appliquerCalculs, type ModuleDefinition, type Valeurs } from "../ui/socle/registres/catalogue";
import { HASH_ZERO, empreinteEntree } from "../ui/socle/donnees/journal";
import type { Enregistrement, JournalEntry } from "../ui/socle/donnees/schema";
export { CATALOGUE };
import { FILTRE_TOUS, filtrerEnregistrements, sousTitreListe } from "../ui/ecrans/espace/espace-logique";

export interface OptionsArchive {
  /** Records over the five modules. */
  enregistrements: number;
  /** Time of the first record (ms). */
  debutMs: number;
  /** Time of the last journal entry (ms). */
  finMs: number;
  /** The chain goes on from this hash (the last stored entry's, or zeros). */
  hashPrecedent?: string;
  utilisateur: string;
  /** Queries typed one key at a time in the search box, whose shown counts are expected. */
  recherche: string;
}

export interface Archive {
  tables: { [table: string]: Enregistrement[] };
  journal: JournalEntry[];
  attendus: {
    /** "{n} éléments" for each module id, search empty. */
    liste: { [moduleId: string]: string };
    /** For each module id, the count line after each prefix of the query ("c", "co", "col"). */
    recherche: { [moduleId: string]: string[] };
    total: number;
  };
}

const JOUR_MS = 86_400_000;

function deuxChiffres(n: number): string {
  return String(n).padStart(2, "0");
}

function dateJjMmAaaa(ms: number): string {
  const d = new Date(ms);
  return `${deuxChiffres(d.getUTCDate())}/${deuxChiffres(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
}

/** A deterministic pseudo-random number in [0, 1) for (n, k). */
function alea(n: number, k: number): number {
  const x = Math.sin(n * 12.9898 + k * 78.233) * 43758.5453;
  return x - Math.floor(x);
}

/** The `n`-th record of `module`, written on day `jourMs`: an example varied field by field. */
function ligne(module: ModuleDefinition, n: number, jourMs: number, creeLe: string, modifieLe: string, id: string): Enregistrement {
  const exemple = module.exemples[n % module.exemples.length];
  const v: Valeurs = { ...exemple };
  module.champs.forEach((c, k) => {
    const valeur = exemple[c.cle];
    if (k === 0) {
      const prefixe = String(valeur ?? "REF").split("-")[0];
      v[c.cle] = `${prefixe}-${new Date(jourMs).getUTCFullYear()}-${String(n).padStart(5, "0")}`;
    } else if (c.type === "date") {
      // the first date is the day of the entry, later ones (a booster, a next visit) follow it
      const premiere = module.champs.findIndex((x) => x.type === "date") === k;
      v[c.cle] = dateJjMmAaaa(premiere ? jourMs : jourMs + Math.round(7 + alea(n, k) * 60) * JOUR_MS);
    } else if ((c.type === "select" || c.type === "statut") && c.options?.length) {
      v[c.cle] = c.options[Math.floor(alea(n, k) * c.options.length)];
    } else if (typeof valeur === "number" && c.type !== "calcule") {
      const facteur = 0.8 + alea(n, k) * 0.4;
      v[c.cle] = Number.isInteger(valeur) ? Math.round(valeur * facteur) : Math.round(valeur * facteur * 10) / 10;
    } else if (c.type === "textarea") {
      v[c.cle] = `${String(valeur ?? "")} Suivi n° ${n}.`;
    }
  });
  return {
    ...appliquerCalculs(module, v),
    id,
    op_uuid: `op-echelle-${id}-2`,
    version_enregistrement: 2,
    cree_le: creeLe,
    modifie_le: modifieLe,
    est_formation: false,
    est_exemple: false,
  };
}

export function genererArchive(o: OptionsArchive): Archive {
  const tables: Archive["tables"] = Object.fromEntries(CATALOGUE.map((m) => [m.table, []]));
  const journal: JournalEntry[] = [];
  const pas = (o.finMs - o.debutMs) / o.enregistrements;
  let precedent = o.hashPrecedent ?? HASH_ZERO;
  const entree = (ms: number, action: string, cible: string, details: string) => {
    const contenu = { hash_precedent: precedent, horodatage: new Date(Math.round(ms)).toISOString(), utilisateur: o.utilisateur, action, cible, details };
    const e: JournalEntry = { id: `journal-echelle-${journal.length}`, ...contenu, hash_courant: empreinteEntree(contenu) };
    journal.push(e);
    precedent = e.hash_courant;
  };
  for (let g = 0; g < o.enregistrements; g++) {
    const module = CATALOGUE[g % CATALOGUE.length];
    const n = Math.floor(g / CATALOGUE.length);
    const creation = o.debutMs + g * pas;
    const modification = creation + pas / 2;
    const id = `echelle-${module.id}-${n}`;
    const jour = Math.floor(creation / JOUR_MS) * JOUR_MS;
    tables[module.table].push(ligne(module, n, jour, new Date(Math.round(creation)).toISOString(), new Date(Math.round(modification)).toISOString(), id));
    entree(creation, "CREATION", `${module.table}:${id}`, "version=1");
    entree(modification, "MODIFICATION", `${module.table}:${id}`, "version=2");
  }
  const liste: Archive["attendus"]["liste"] = {};
  const recherche: Archive["attendus"]["recherche"] = {};
  for (const m of CATALOGUE) {
    const lignes = tables[m.table];
    liste[m.id] = sousTitreListe(lignes.length, false, false);
    recherche[m.id] = [...o.recherche].map((_, i) => sousTitreListe(filtrerEnregistrements(m, lignes, o.recherche.slice(0, i + 1), FILTRE_TOUS).length, false, false));
  }
  return { tables, journal, attendus: { liste, recherche, total: o.enregistrements } };
}
