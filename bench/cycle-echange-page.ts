// Page side of the exchange cycle benchmark: runs in a real browser against its IndexedDB.
import { CycleEchange } from "../ui/access/equipe/cycle-echange";
import type { InvokeHote } from "../ui/access/equipe/serveur";
import { CacheSnapshot, construireSnapshot } from "../ui/access/equipe/snapshot";
import { CATALOGUE } from "../ui/socle/registres/catalogue";
import { ecrireCompte, ecrireEnregistrement, listerTable, restaurerTables, supprimerBase } from "../ui/socle/donnees/db";
import { horodatageIso, nouvelUuid } from "../ui/socle/commun/formats";
import { structureParDefaut } from "../ui/socle/registres/structure";
import { ligneDeBanc, tablesDeBanc } from "./lignes-page";

interface Options {
  lignes: number;
  tours: number;
  /** false: the stand-in host knows no snapshot delta, so every changed text goes whole. */
  delta: boolean;
}

async function chrono<T>(f: () => Promise<T>): Promise<[number, T]> {
  const t = performance.now();
  const r = await f();
  return [performance.now() - t, r];
}

const ms = (v: number) => v.toFixed(1);

/** Median, worst and mean of a series of round times. */
function resume(temps: number[], mesures: Record<string, string>, nom: string) {
  const tries = [...temps].sort((a, b) => a - b);
  const milieu = tries.length >> 1;
  const mediane = tries.length % 2 ? tries[milieu] : (tries[milieu - 1] + tries[milieu]) / 2;
  mesures[`${nom} : médiane`] = ms(mediane);
  mesures[`${nom} : pire`] = ms(tries[tries.length - 1]);
  mesures[`${nom} : moyenne`] = ms(temps.reduce((a, b) => a + b, 0) / temps.length);
}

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

  // The host answers at once: a pull with nothing, or with one change, kept until the page
  // acknowledges it (as the host does for a pull with `conserver`); the push (whole or as a delta)
  // is acknowledged. The text is copied as the web view's bridge copies it on its way to the host.
  let lot: unknown[] = [];
  let debut = 0;
  let octets = 0;
  const invoke = (async (commande: string, args: { snapshotJson?: string; deltaJson?: string; conserver?: boolean; accuse?: number }) => {
    if (commande === "tirer_mutations_wifi") {
      const r = JSON.stringify({ accuse: debut + lot.length, comptes_maj: null, invitations_maj: null, mutations: lot, revision: 1, sessions: [] });
      if (!args.conserver) {
        debut += lot.length;
        lot = [];
      }
      return r;
    }
    if (commande === "acquitter_mutations_wifi") {
      const n = Math.max(0, Math.min((args.accuse ?? 0) - debut, lot.length));
      lot = lot.slice(n);
      debut += n;
      return JSON.stringify({ en_attente: lot.length, ok: true });
    }
    if (commande === "maj_snapshot_wifi") {
      octets = structuredClone(args).snapshotJson?.length ?? 0;
      return '{"ok":true,"revision":2}';
    }
    if (commande === "maj_snapshot_delta_wifi" && o.delta) {
      octets = structuredClone(args).deltaJson?.length ?? 0;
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
  const [tPremier] = await chrono(() => cycle.executer());
  mesures["premier tour (tout est lu)"] = ms(tPremier);

  const tours = async (nom: string, preparer: (i: number) => Promise<void> | void) => {
    const temps: number[] = [];
    for (let i = 0; i < o.tours; i++) {
      await preparer(i);
      const [t] = await chrono(() => cycle.executer());
      temps.push(t);
    }
    resume(temps, mesures, nom);
    return temps;
  };

  const sans = await tours("tour sans changement", () => undefined);
  mesures["part d'un cœur à 2 s sans changement (%)"] = ((100 * sans.reduce((a, b) => a + b, 0)) / o.tours / 2000).toFixed(2);

  const table = CATALOGUE[0].table;
  const existants = (await listerTable(table)).slice(0, o.tours * 2);
  await tours("tour avec une création", (i) => {
    const id = nouvelUuid();
    lot = [{ op_uuid: id, record: { ...ligneDeBanc(0, i), id, op_uuid: id }, table, type: "upsert", utilisateur: "collab0" }];
  });
  await tours("tour avec une modification", (i) => {
    const r = existants[i];
    lot = [{ op_uuid: nouvelUuid(), record: { ...r, observations: `Modifiée au tour ${i}`, op_uuid: nouvelUuid() }, table, type: "upsert", utilisateur: "collab0" }];
  });
  await tours("tour avec une suppression", (i) => {
    lot = [{ id: existants[o.tours + i].id, op_uuid: nouvelUuid(), table, type: "delete", utilisateur: "collab0" }];
  });
  // The snapshot text alone after one record write (no pull, no push): what the cache costs.
  const seul: number[] = [];
  for (let i = 0; i < o.tours; i++) {
    await ecrireEnregistrement(table, { ...existants[i], observations: `Écrite hors cycle ${i}`, op_uuid: nouvelUuid() }, "bench");
    const [t] = await chrono(() => cache.texte(memoire));
    seul.push(t);
  }
  resume(seul, mesures, "snapshot seul après une écriture");
  mesures["constructions du snapshot (1 + une par tour modifié)"] = String(cache.constructions - o.tours);
  mesures["caractères poussés au dernier tour"] = String(octets);
  return mesures;
}

(globalThis as unknown as { benchCycle: typeof lancer }).benchCycle = lancer;
