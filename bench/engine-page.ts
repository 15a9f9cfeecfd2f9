// Page side of the engine benchmark: runs in a real browser against its IndexedDB.
import { CATALOGUE } from "../ui/socle/registres/catalogue";
import {
  chargerExemples,
  compterTable,
  ecrireEnregistrement,
  listerTable,
  restaurerTables,
  supprimerBase,
  supprimerEnregistrements,
} from "../ui/socle/donnees/db";
import { derniersJournal, verifierJournal } from "../ui/socle/donnees/journal";
import { genererSel, hacherSecret } from "../ui/socle/commun/secret";
import { ligneDeBanc, tablesDeBanc } from "./lignes-page";

interface Options {
  lignes: number;
  ecritures: number;
  amorcageParEcritures: boolean;
}

async function chrono<T>(f: () => Promise<T>): Promise<[number, T]> {
  const t = performance.now();
  const r = await f();
  return [Math.round(performance.now() - t), r];
}

async function lancer(o: Options) {
  await supprimerBase();
  const mesures: Record<string, number | string> = {};
  const parModule = Math.floor(o.lignes / CATALOGUE.length);

  if (o.amorcageParEcritures) {
    const [ms] = await chrono(async () => {
      for (let i = 0; i < o.lignes; i++) await ecrireEnregistrement(CATALOGUE[i % 5].table, ligneDeBanc(i % 5, i), "bench");
    });
    mesures[`amorçage : ${o.lignes} écritures une à une (journalisées)`] = ms;
  } else {
    const sauvegarde = tablesDeBanc(o.lignes);
    const [ms] = await chrono(() => restaurerTables(sauvegarde, "bench"));
    mesures[`amorçage : restauration de ${parModule * 5} lignes`] = ms;
  }

  const [tEx, nEx] = await chrono(() => chargerExemples("bench"));
  mesures[`chargement des exemples (${nEx} lignes)`] = tEx;

  const [tEcr] = await chrono(async () => {
    for (let i = 0; i < o.ecritures; i++) await ecrireEnregistrement(CATALOGUE[i % 5].table, ligneDeBanc(i % 5, i), "bench");
  });
  mesures[`${o.ecritures} écritures une à une`] = tEcr;
  mesures["moyenne par écriture (ms)"] = (tEcr / o.ecritures).toFixed(2);

  const [tLec, total] = await chrono(async () => {
    let n = 0;
    for (const m of CATALOGUE) n += (await listerTable(m.table)).length;
    return n;
  });
  mesures[`lecture de toutes les tables (${total} lignes)`] = tLec;

  const [tVer, verif] = await chrono(() => verifierJournal());
  mesures[`vérification du journal (${verif.total} entrées, ${verif.intact ? "intact" : "ANOMALIE"})`] = tVer;

  const [tDer] = await chrono(() => derniersJournal(80));
  mesures["80 dernières entrées du journal"] = tDer;

  const ids = (await listerTable(CATALOGUE[0].table)).slice(0, 100).map((r) => r.id);
  const [tSup] = await chrono(() => supprimerEnregistrements(CATALOGUE[0].table, ids, "bench"));
  mesures["suppression groupée de 100 lignes"] = tSup;
  mesures["lignes restantes module1"] = await compterTable(CATALOGUE[0].table);

  const [tSecret] = await chrono(() => hacherSecret("123456", genererSel()));
  mesures["empreinte d'un code PIN (PBKDF2, 600 000 itérations)"] = tSecret;
  return mesures;
}

(globalThis as unknown as { benchMoteur: typeof lancer }).benchMoteur = lancer;
