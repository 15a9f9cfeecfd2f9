// Page side of the backup benchmark: runs in a real browser against its IndexedDB and Web Crypto.
import { chiffrerOctets, chiffrerSauvegarde, dechiffrerSauvegarde, lireEnveloppeTexte, octetsEnveloppe, serialiserEnveloppe, ITERATIONS_SAUVEGARDE } from "../ui/access/sauvegarde/chiffrement";
import {
  appliquerRestauration,
  construireContenu,
  contenuBase64,
  contenuRestaurable,
  creerSauvegarde,
  ouvrirSauvegarde,
  preparerRestauration,
  restaurerSauvegarde,
  type ContenuSauvegarde,
} from "../ui/access/sauvegarde/sauvegarde";
import { CATALOGUE } from "../ui/socle/registres/catalogue";
import { base, fermerBase, listerTable, restaurerTables, supprimerBase, type Enregistrement } from "../ui/socle/donnees/db";
import { structureParDefaut, type Structure } from "../ui/socle/registres/structure";
import { preparerImage } from "../ui/ecrans/parametres/image";
import { tablesSansPratique } from "../ui/ecrans/formation/pratique";
import { tablesDeBanc } from "./lignes-page";

interface Options {
  lignes: number;
  tours: number;
  /** false: leave out the logo import and the snapshot sizes */
  logo: boolean;
  /** true: only the restores over the four databases (and the file they read) */
  scenariosSeuls: boolean;
}

const PHRASE = "phrase de sauvegarde du banc";

async function chrono<T>(f: () => Promise<T> | T): Promise<[number, T]> {
  const t = performance.now();
  const r = await f();
  return [Math.round(performance.now() - t), r];
}

function mediane(v: number[]): number {
  const t = [...v].sort((a, b) => a - b);
  return t[Math.floor(t.length / 2)];
}

const octets = (texte: string) => new TextEncoder().encode(texte).length;
const ko = (n: number) => `${(n / 1024).toFixed(0)} Kio`;

async function derivation(): Promise<number> {
  const sel = crypto.getRandomValues(new Uint8Array(16));
  const [ms] = await chrono(async () => {
    const m = await crypto.subtle.importKey("raw", new TextEncoder().encode(PHRASE), "PBKDF2", false, ["deriveKey"]);
    await crypto.subtle.deriveKey({ name: "PBKDF2", hash: "SHA-256", salt: sel, iterations: ITERATIONS_SAUVEGARDE }, m, { name: "AES-GCM", length: 256 }, false, ["encrypt", "decrypt"]);
  });
  return ms;
}

/** A photo-like 4000 × 3000 JPEG: gradients, shapes and grain. */
async function photo(): Promise<Blob> {
  const toile = document.createElement("canvas");
  toile.width = 4000;
  toile.height = 3000;
  const ctx = toile.getContext("2d")!;
  const g = ctx.createLinearGradient(0, 0, 4000, 3000);
  g.addColorStop(0, "#7aa5d8");
  g.addColorStop(0.5, "#e9c98f");
  g.addColorStop(1, "#4f7a3a");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, 4000, 3000);
  let graine = 7;
  const alea = () => ((graine = (graine * 16807) % 2147483647) / 2147483647);
  for (let i = 0; i < 1500; i++) {
    ctx.fillStyle = `hsla(${Math.floor(alea() * 360)}, 55%, ${30 + alea() * 40}%, 0.35)`;
    ctx.beginPath();
    ctx.arc(alea() * 4000, alea() * 3000, 10 + alea() * 220, 0, Math.PI * 2);
    ctx.fill();
  }
  const grain = ctx.getImageData(0, 0, 4000, 3000);
  for (let i = 0; i < grain.data.length; i += 4) {
    const d = (alea() - 0.5) * 24;
    grain.data[i] += d;
    grain.data[i + 1] += d;
    grain.data[i + 2] += d;
  }
  ctx.putImageData(grain, 0, 0);
  return new Promise((ok, ko) => toile.toBlob((b) => (b ? ok(b) : ko(new Error("toBlob"))), "image/jpeg", 0.92));
}

async function snapshot(structure: Structure): Promise<number> {
  const tables: Record<string, unknown[]> = {};
  for (const m of CATALOGUE) tables[m.table] = await listerTable(m.table);
  return octets(JSON.stringify({ structure, tables: tablesSansPratique(tables as Record<string, Record<string, unknown>[]>) }));
}

async function lancer(o: Options) {
  const mesures: Record<string, number | string> = {};
  await supprimerBase();

  const derivations: number[] = [];
  for (let i = 0; i < o.tours; i++) derivations.push(await derivation());
  mesures[`dérivation PBKDF2-SHA-256 600 000 itérations (médiane de ${o.tours})`] = mediane(derivations);

  const parModule = Math.floor(o.lignes / CATALOGUE.length);
  await restaurerTables(tablesDeBanc(o.lignes, (n) => n % 50 === 0), "bench");
  const structure = { ...structureParDefaut(), nomOrganisme: "Famille du banc" };

  // Export, step by step, then as the dialogue runs it (the tables as kept in memory after the
  // first read). "par listes de nombres": the envelope built as lists of numbers and written by
  // JSON.stringify, as before the file was written straight from the bytes; both are run in turn.
  const [tLecture, contenu] = await chrono(() => construireContenu(structure));
  const clair = JSON.stringify(contenu);
  const [tChiffre, enveloppe] = await chrono(() => chiffrerOctets(contenu, PHRASE));
  const [tOctets, octetsFichier] = await chrono(() => octetsEnveloppe(enveloppe));
  const [tTexte, texte] = await chrono(() => new TextDecoder().decode(octetsFichier));
  const [tB64, b64] = await chrono(() => contenuBase64(texte));
  const [tB64Octets] = await chrono(() => contenuBase64(octetsFichier));
  if (!o.scenariosSeuls) {
    mesures[`export : lecture des ${parModule * 5} fiches`] = tLecture;
    mesures["export : texte clair JSON, dérivation et chiffrement AES-256-GCM"] = tChiffre;
    const [tJson, octetsClairs] = await chrono(() => new TextEncoder().encode(JSON.stringify(contenu)));
    mesures["export : dont texte clair JSON et ses octets UTF-8 (pendant la dérivation)"] = tJson;
    const cleAes = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["encrypt"]);
    const [tAes] = await chrono(() => crypto.subtle.encrypt({ name: "AES-GCM", iv: new Uint8Array(12), tagLength: 128 }, cleAes, octetsClairs));
    mesures["export : dont AES-256-GCM seul"] = tAes;
    mesures["export : octets du fichier (un octet par ligne)"] = tOctets;
    mesures["export : texte du fichier"] = tTexte;
    mesures["export : Base-64 du texte"] = tB64;
    mesures["export : Base-64 des octets (ce que remet le dialogue)"] = tB64Octets;
    const exports: number[] = [];
    const exportsListes: number[] = [];
    for (let i = 0; i < o.tours; i++) {
      exports.push((await chrono(async () => contenuBase64((await creerSauvegarde(PHRASE, structure)).octets)))[0]);
      exportsListes.push(
        (await chrono(async () => contenuBase64(serialiserEnveloppe(await chiffrerSauvegarde(await construireContenu(structure), PHRASE)))))[0],
      );
    }
    mesures[`export complet, de la phrase au Base-64 (médiane de ${o.tours})`] = mediane(exports);
    // The same, the tables read from the database (nothing kept in memory: the handle reopened).
    const exportsFroids: number[] = [];
    for (let i = 0; i < o.tours; i++) {
      fermerBase();
      exportsFroids.push((await chrono(async () => contenuBase64((await creerSauvegarde(PHRASE, structure)).octets)))[0]);
    }
    mesures[`export complet, tables lues dans la base (médiane de ${o.tours})`] = mediane(exportsFroids);
    mesures[`export complet par listes de nombres (médiane de ${o.tours})`] = mediane(exportsListes);
    mesures["taille du texte clair"] = ko(octets(clair));
    mesures["taille du fichier"] = ko(octets(texte));
    mesures["fichier / texte clair"] = (octets(texte) / octets(clair)).toFixed(2);
    mesures["contenu Base-64 remis à l'hôte"] = ko(b64.length);

    // Restore, step by step, then as the dialogue runs it (open and count, then write). "par JSON":
    // the file parsed by JSON.parse, as before it was read straight from its text; run in turn.
    const [tParse] = await chrono(() => JSON.parse(texte));
    mesures["restauration : lecture JSON du fichier"] = tParse;
    const [tDirect] = await chrono(() => lireEnveloppeTexte(texte));
    mesures["restauration : lecture directe de l'enveloppe"] = tDirect;
    const [tOuvre, ouvert] = await chrono(() => ouvrirSauvegarde(texte, PHRASE));
    mesures["restauration : lecture + dérivation + déchiffrement + contrôle"] = tOuvre;
    const [tEcrit] = await chrono(() => restaurerTables(ouvert, "bench"));
    mesures["restauration : écriture (une transaction)"] = tEcrit;
    const restaurations: number[] = [];
    const restaurationsJson: number[] = [];
    const ouvertures: number[] = [];
    const ecritures: number[] = [];
    for (let i = 0; i < o.tours; i++) {
      const [tPrep, apercu] = await chrono(() => preparerRestauration(texte, PHRASE));
      const [tAppl] = await chrono(() => appliquerRestauration(apercu.contenu, "bench"));
      ouvertures.push(tPrep);
      ecritures.push(tAppl);
      restaurations.push(tPrep + tAppl);
      restaurationsJson.push(
        (
          await chrono(async () => {
            const c = (await dechiffrerSauvegarde(JSON.parse(texte), PHRASE)) as ContenuSauvegarde;
            if (!contenuRestaurable(c)) throw new Error("contenu");
            await restaurerTables(c, "bench");
          })
        )[0],
      );
    }
    mesures[`restauration : ouverture et comptage (médiane de ${o.tours})`] = mediane(ouvertures);
    mesures[`restauration : écriture après confirmation (médiane de ${o.tours})`] = mediane(ecritures);
    mesures[`restauration complète, de la phrase à la fin (médiane de ${o.tours})`] = mediane(restaurations);
    mesures[`restauration complète par JSON (médiane de ${o.tours})`] = mediane(restaurationsJson);
    const [tFaux] = await chrono(() => restaurerSauvegarde(texte, `${PHRASE}x`, "bench").catch(() => null));
    mesures["refus d'une mauvaise phrase"] = tFaux;
  }
  const ouvertes = await ouvrirSauvegarde(texte, PHRASE);

  // The write, step by step, over the same rows: stored keys, stored rows, comparison.
  const tablesSauvees = CATALOGUE.map((m) => m.table);
  const [tCles] = await chrono(() => base().transaction("r", tablesSauvees, () => Promise.all(tablesSauvees.map((t) => base().table(t).toCollection().primaryKeys()))));
  const [tLignes, stockees] = await chrono(() => base().transaction("r", tablesSauvees, () => Promise.all(tablesSauvees.map((t) => base().table(t).toArray()))));
  const [tComparaison] = await chrono(() => tablesSauvees.forEach((t, i) => JSON.stringify(stockees[i]) === JSON.stringify(ouvertes[t])));
  mesures["écriture : clés stockées des 5 tables (une lecture)"] = tCles;
  mesures["écriture : fiches stockées des 5 tables (une lecture)"] = tLignes;
  mesures["écriture : comparaison des fiches (ordre de grandeur, JSON)"] = tComparaison;

  // The restore as the dialogue runs it (open and count, then write), over four databases.
  const sauvees = ouvertes as Record<string, Enregistrement[]>;
  const modifiees = (): Record<string, unknown> => {
    const autres = tablesDeBanc(o.lignes) as Record<string, Enregistrement[]>;
    const tables: Record<string, unknown> = {};
    for (const t of tablesSauvees) {
      const lignes = sauvees[t];
      // a tenth of the rows edited since, a twentieth deleted, a twentieth added
      tables[t] = [
        ...lignes.filter((_, n) => n % 20 !== 3).map((r, n) => (n % 10 === 1 ? { ...r, version_enregistrement: r.version_enregistrement + 1, observations: "modifiée" } : r)),
        ...autres[t].slice(0, Math.floor(lignes.length / 20)),
      ];
    }
    return tables;
  };
  const scenarios: [string, () => Promise<unknown>][] = [
    ["sur les mêmes fiches", () => restaurerTables(sauvees, "bench")],
    ["sur une base modifiée depuis (10 % changées, 5 % en moins, 5 % en plus)", () => restaurerTables(modifiees(), "bench")],
    ["sur une base vide (autre PC)", async () => {
      await supprimerBase();
      await base().open();
    }],
    ["sur d'autres fiches (même nombre)", () => restaurerTables(tablesDeBanc(o.lignes), "bench")],
  ];
  for (const [nom, preparer] of scenarios) {
    const ouv: number[] = [];
    const ecr: number[] = [];
    const tot: number[] = [];
    for (let i = 0; i < o.tours; i++) {
      await preparer();
      const [tPrep, apercu] = await chrono(() => preparerRestauration(texte, PHRASE));
      const [tAppl] = await chrono(() => appliquerRestauration(apercu.contenu, "bench"));
      ouv.push(tPrep);
      ecr.push(tAppl);
      tot.push(tPrep + tAppl);
    }
    mesures[`restauration ${nom} : ouverture / écriture / totale (médianes de ${o.tours})`] = `${mediane(ouv)} / ${mediane(ecr)} / ${mediane(tot)}`;
  }
  await restaurerTables(sauvees, "bench");
  if (!o.logo) return mesures;

  // A 4000 × 3000 photo imported as logo.
  const image = await photo();
  const [tImage, logo] = await chrono(() => preparerImage(image));
  // Stored as it came, the photo would be its Base-64 data URL.
  const sansReduction = "data:image/jpeg;base64,".length + Math.ceil(image.size / 3) * 4;
  const avecLogo = { ...structure, logoDataUrl: logo, afficherLogo: true };
  const decode = await createImageBitmap(await (await fetch(logo)).blob());
  mesures["photo 4000 × 3000 (JPEG 0,92)"] = ko(image.size);
  mesures["import : vérification + réduction"] = tImage;
  mesures["logo stocké"] = `${decode.width} × ${decode.height}, ${ko(logo.length)} (sans réduction : ${ko(sansReduction)})`;
  mesures["instantané (identité + fiches) avant le logo"] = ko(await snapshot(structure));
  mesures["instantané après le logo"] = ko(await snapshot(avecLogo));
  mesures["instantané après le logo sans réduction (estimé)"] = ko((await snapshot(structure)) + sansReduction);
  const vide: Structure = structureParDefaut();
  mesures["identité seule, avant / après le logo"] = `${ko(octets(JSON.stringify(vide)))} / ${ko(octets(JSON.stringify({ ...vide, logoDataUrl: logo })))}`;
  const [, envLogo] = await chrono(() => chiffrerSauvegarde({ structure: { ...vide, logoDataUrl: logo } }, PHRASE));
  mesures["sauvegarde d'une base vide avec ce logo"] = ko(octets(serialiserEnveloppe(envLogo)));
  return mesures;
}

(globalThis as unknown as { benchSauvegarde: typeof lancer }).benchSauvegarde = lancer;
