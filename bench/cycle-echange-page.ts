// Page side of the exchange cycle benchmark: runs in a real browser against its IndexedDB.
import { CycleEchange } from "../ui/access/equipe/cycle-echange";
import { CacheSnapshot, construireSnapshot, type InvokeHote } from "../ui/access/equipe/serveur";
import { CATALOGUE } from "../ui/engine/registres/catalogue";
import { ecrireCompte, restaurerTables, supprimerBase } from "../ui/engine/donnees/db";
import { horodatageIso, nouvelUuid } from "../ui/engine/commun/formats";
import { structureParDefaut } from "../ui/engine/registres/structure";
import { ligneDeBanc, tablesDeBanc } from "./lignes-page";

interface Options {
  lignes: number;
  tours: number;
}

async function chrono<T>(f: () => Promise<T>): Promise<[number, T]> {
  const t = performance.now();
  const r = await f();
  return [performance.now() - t, r];
}

const ms = (v: number) => v.toFixed(1);

async function lancer(o: Options) {
  await supprimerBase();
  const mesures: Record<string, string> = {};
  await restaurerTables(tablesDeBanc(o.lignes), "bench");
  for (let i = 0; i < 4; i++) {
    await ecrireCompte({
      id: nouvelUuid(), identifiant: `collab${i}`, nom_affiche: `collab${i}`, nom_complet: `Collaborateur ${i}`, role: "operateur",
      sel_hex: "0".repeat(32), pin_hash_hex: "a".repeat(64), mot_de_passe_hash_hex: "b".repeat(64), actif: true, cree_le: horodatageIso(),
    });
  }

  // The host answers at once: a pull with nothing, or with one change; the push is acknowledged.
  let lot: unknown[] = [];
  let octets = 0;
  const invoke = (async (commande: string, args: { snapshotJson?: string }) => {
    if (commande === "tirer_mutations_wifi") {
      const r = JSON.stringify({ comptes_maj: null, invitations_maj: null, mutations: lot, revision: 1, sessions: [] });
      lot = [];
      return r;
    }
    if (commande === "maj_snapshot_wifi") {
      octets = args.snapshotJson?.length ?? 0;
      return '{"ok":true,"revision":2}';
    }
    throw new Error(commande);
  }) as unknown as InvokeHote;
  const memoire = { structure: structureParDefaut(), invitations: [] };

  const [tSnap, texte] = await chrono(() => construireSnapshot(memoire));
  mesures["construction du snapshot (lecture + JSON)"] = ms(tSnap);
  mesures["taille du snapshot (caractères)"] = String(texte.length);

  const cache = new CacheSnapshot();
  const cycle = new CycleEchange({ invoke, cache, memoire: () => memoire });
  await cycle.executer();

  let total = 0;
  let pire = 0;
  for (let i = 0; i < o.tours; i++) {
    const [t] = await chrono(() => cycle.executer());
    total += t;
    pire = Math.max(pire, t);
  }
  mesures["tour sans changement : moyenne"] = ms(total / o.tours);
  mesures["tour sans changement : pire"] = ms(pire);
  mesures["part d'un cœur à 2 s sans changement (%)"] = ((100 * total) / o.tours / 2000).toFixed(2);

  total = 0;
  pire = 0;
  const table = CATALOGUE[0].table;
  for (let i = 0; i < o.tours; i++) {
    const id = nouvelUuid();
    lot = [{ op_uuid: id, record: { ...ligneDeBanc(0, i), id, op_uuid: id }, table, type: "upsert", utilisateur: "collab0" }];
    const [t] = await chrono(() => cycle.executer());
    total += t;
    pire = Math.max(pire, t);
  }
  mesures["tour avec une modification : moyenne"] = ms(total / o.tours);
  mesures["tour avec une modification : pire"] = ms(pire);
  mesures["constructions du snapshot (1 + une par tour modifié)"] = String(cache.constructions);
  mesures["caractères poussés au dernier tour"] = String(octets);
  return mesures;
}

(globalThis as unknown as { benchCycle: typeof lancer }).benchCycle = lancer;
