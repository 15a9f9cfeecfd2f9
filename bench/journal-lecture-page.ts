// Page side of the journal-read benchmark: seeds a chained journal in the page's IndexedDB, then
// times ways of reading it (Dexie slices as the application does, raw getAll, cursors) and the
// hashing alone, each run several times.
import { base, supprimerBase, type JournalEntry } from "../ui/socle/donnees/db";
import { HASH_ZERO, empreinteEntree, verifierEntrees, verifierJournal } from "../ui/socle/donnees/journal";

function requete<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((ok, ko) => {
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });
}

async function semer(n: number): Promise<void> {
  await supprimerBase();
  const db = base();
  await db.open();
  let precedent = HASH_ZERO;
  const t0 = Date.UTC(2024, 0, 1);
  const lot: JournalEntry[] = [];
  for (let i = 0; i < n; i++) {
    const contenu = {
      hash_precedent: precedent,
      horodatage: new Date(t0 + i * 3_000_000).toISOString(),
      utilisateur: "proprietaire",
      action: i % 2 ? "MODIFICATION" : "CREATION",
      cible: `vaccinations_bebe:echelle-module${i % 5}-${i >> 1}`,
      details: `version=${(i % 2) + 1}`,
    };
    const e = { id: `journal-echelle-${i}`, ...contenu, hash_courant: empreinteEntree(contenu) };
    lot.push(e);
    precedent = e.hash_courant;
  }
  await db.journal.bulkPut(lot);
}

async function chrono(f: () => Promise<unknown>): Promise<number> {
  const t = performance.now();
  await f();
  return performance.now() - t;
}

function idb(): IDBDatabase {
  return base().backendDB();
}

const variantes: Record<string, () => Promise<unknown>> = {
  application: () => verifierJournal(),
  application100: () => verifierJournal(100),
  application250: () => verifierJournal(250),
  application500: () => verifierJournal(500),
  application1000: () => verifierJournal(1000),
  getAllIndex: () => requete(idb().transaction("journal", "readonly").objectStore("journal").index("horodatage").getAll()),
  getAllStore: () => requete(idb().transaction("journal", "readonly").objectStore("journal").getAll()),
  getAllKeysIndex: () => requete(idb().transaction("journal", "readonly").objectStore("journal").index("horodatage").getAllKeys()),
  getAllIndexPuisHachage: async () => verifierEntrees(await requete(idb().transaction("journal", "readonly").objectStore("journal").index("horodatage").getAll())),
  curseurIndex: () =>
    new Promise<number>((ok, ko) => {
      const r = idb().transaction("journal", "readonly").objectStore("journal").index("horodatage").openCursor();
      let n = 0;
      r.onsuccess = () => {
        const c = r.result;
        if (!c) return ok(n);
        n++;
        c.continue();
      };
      r.onerror = () => ko(r.error);
    }),
  tranches2000: () => tranches(2000),
  tranches1000: () => tranches(1000),
  tranches500: () => tranches(500),
  tranches250: () => tranches(250),
  tranches100: () => tranches(100),
  cleTranches1000: () => tranchesCle(1000),
  cleTranches500: () => tranchesCle(500),
  cleTranches250: () => tranchesCle(250),
};

/** Raw getAll of the store by slices in primary key order, pipelined. */
async function tranchesCle(paquet: number): Promise<number> {
  const store = idb().transaction("journal", "readonly").objectStore("journal");
  let total = 0;
  let enCours = requete(store.getAll(null, paquet));
  for (;;) {
    const lues = await enCours;
    total += lues.length;
    if (lues.length < paquet) return total;
    enCours = requete(store.getAll(IDBKeyRange.lowerBound(lues[lues.length - 1].id, true), paquet));
  }
}

/** Raw getAll by slices of the index, the next one asked for before the current one is used. */
async function tranches(paquet: number): Promise<number> {
  const index = idb().transaction("journal", "readonly").objectStore("journal").index("horodatage");
  let total = 0;
  let enCours = requete(index.getAll(null, paquet));
  for (;;) {
    const lues = await enCours;
    total += lues.length;
    if (lues.length < paquet) return total;
    enCours = requete(index.getAll(IDBKeyRange.lowerBound(lues[lues.length - 1].horodatage, true), paquet));
  }
}

let entreesEnMemoire: JournalEntry[] = [];

/** Seeds `n` chained entries; returns the names of the variants. */
async function preparer({ n }: { n: number }): Promise<string[]> {
  await semer(n);
  entreesEnMemoire = await base().journal.orderBy("horodatage").toArray();
  return ["hachageSeul", ...Object.keys(variantes)];
}

/** One run of one variant; resolves to its wall time (ms). */
function mesurer(nom: string): Promise<number> {
  return chrono(nom === "hachageSeul" ? async () => verifierEntrees(entreesEnMemoire) : variantes[nom]);
}

(globalThis as unknown as { benchJournal: unknown }).benchJournal = { preparer, mesurer };
