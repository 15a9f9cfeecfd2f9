import { createDecipheriv, pbkdf2Sync } from "node:crypto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { base, ecrireCompte, ecrireEnregistrement, ecrireFormation, ecrireStructure, supprimerBase, supprimerEnregistrements } from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import { ajouterJournal } from "../../socle/donnees/journal";
import { structureParDefaut } from "../../socle/registres/structure";
import {
  ITERATIONS_MAX_LUES,
  ITERATIONS_MIN_LUES,
  ITERATIONS_SAUVEGARDE,
  MESSAGE_PHRASE_SAUVEGARDE_COURTE,
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  chiffrerOctets,
  dechiffrerTexteSauvegarde,
  lireEnveloppe,
  lireEnveloppeTexte,
  octetsEnveloppe,
  serialiserEnveloppe,
  type BackupEnvelope,
  type EnveloppeLue,
} from "./chiffrement";
import { texteVersBase64 } from "../../socle/commun/enregistrer-fichier";
import {
  MESSAGE_RESTAURATION_INVALIDE,
  construireContenu,
  contenuBase64,
  creerSauvegarde,
  nomFichierSauvegarde,
  ouvrirSauvegarde,
  restaurerSauvegarde,
} from "./sauvegarde";

// Each backup or restore runs 600 000 PBKDF2 iterations: allow for a busy machine.
vi.setConfig({ testTimeout: 60_000 });

const VAC = "vaccinations_bebe";
const CRO = "croissance_eveil_bebe";
const ALI = "alimentation_bebe";
const RDV = "consultations_pediatrie_bebe";
const BUD = "budget_depenses_bebe";
const PHRASE = "Bébé Nadia 2026";

const SEL = Uint8Array.from({ length: 16 }, (_, i) => i * 17);
const IV = Uint8Array.from({ length: 12 }, (_, i) => 255 - i);
const tirageFixe = (n: number) => (n === 16 ? SEL : IV);

/** Decrypts a backup file with Node's own primitives, independently of the interface's code. */
function dechiffrerAvecNode(texte: string, phrase: string): unknown {
  const e = JSON.parse(texte) as BackupEnvelope;
  const cle = pbkdf2Sync(Buffer.from(phrase, "utf8"), Buffer.from(e.sel), e.iterations || 600000, 32, "sha256");
  const donnees = Buffer.from(e.donnees);
  const dechiffreur = createDecipheriv("aes-256-gcm", cle, Buffer.from(e.iv));
  dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
  const clair = Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()]);
  return JSON.parse(clair.toString("utf8"));
}

/** Every store of the database, read whole, for before/after comparisons. */
async function photoBase() {
  const db = base();
  const photo: { [store: string]: unknown[] } = {};
  for (const t of db.tables) photo[t.name] = await t.toArray();
  return photo;
}

async function peupler() {
  await ecrireCompte({
    id: "c1", identifiant: "proprietaire", nom_affiche: "proprietaire", nom_complet: "Awa Mbemba", role: "proprietaire",
    sel_hex: "00".repeat(16), pin_hash_hex: "11".repeat(32), actif: true, cree_le: "2026-11-18T09:00:00.000Z",
  });
  await ecrireStructure({ ...structureParDefaut(), nomOrganisme: "Famille Mbemba" });
  await ecrireEnregistrement(VAC, { id: "v1", code_vaccin: "VAC-2026-0001", centre_sante: "CSI Moungali" }, "awa");
  await ecrireEnregistrement(VAC, { id: "v2", code_vaccin: "VAC-2026-0002" }, "awa");
  await ecrireEnregistrement(VAC, { id: "v-formation", code_vaccin: "VAC-ENTR" }, "awa", true);
  await ecrireEnregistrement(CRO, { id: "c1", poids_kg: 4.2 }, "awa");
  await ecrireEnregistrement(ALI, { id: "a1", detail_menu: "Tétée 8 h" }, "awa");
  await ecrireEnregistrement(BUD, { id: "b1", montant: 12500 }, "awa");
  await ecrireEnregistrement(BUD, { id: "b2", montant: 3000 }, "awa");
  await supprimerEnregistrements(BUD, ["b2"], "awa");
  await ecrireFormation({ id: "Awa::module1", apprenant_id: "Awa", module_id: "module1", note: 16 });
  await ajouterJournal("awa", "TEST", "x", "y");
}

beforeEach(async () => {
  await supprimerBase();
  let ms = Date.UTC(2026, 10, 18, 9, 30, 0);
  definirHorloge(() => (ms += 7));
});
afterEach(() => {
  vi.restoreAllMocks();
  definirHorloge();
});

describe("envelope", () => {
  it("is laid out byte for byte: two-space JSON, keys in order, one byte per line", async () => {
    const clair = { application: "com.kalixo.nidora", n: "é" };
    const e = await chiffrerSauvegarde(clair, PHRASE, ITERATIONS_SAUVEGARDE, tirageFixe);
    const texte = serialiserEnveloppe(e);

    // Expected bytes built by Node's own cipher, and the layout written out line by line.
    const cle = pbkdf2Sync(Buffer.from(PHRASE, "utf8"), Buffer.from(SEL), 600000, 32, "sha256");
    const chiffreur = (await import("node:crypto")).createCipheriv("aes-256-gcm", cle, Buffer.from(IV));
    const attendu = [...chiffreur.update(Buffer.from(JSON.stringify(clair), "utf8")), ...chiffreur.final(), ...chiffreur.getAuthTag()];
    const tableau = (nom: string, v: Iterable<number>, dernier = false) =>
      [`  "${nom}": [`, [...v].map((o) => `    ${o}`).join(",\n"), `  ]${dernier ? "" : ","}`].join("\n");
    const lignes = [
      "{",
      '  "version": 1,',
      '  "algorithme": "AES-256-GCM",',
      '  "kdf": "PBKDF2-SHA-256",',
      '  "iterations": 600000,',
      tableau("sel", SEL),
      tableau("iv", IV),
      tableau("donnees", attendu, true),
      "}",
    ];
    expect(texte).toBe(lignes.join("\n"));
    expect(e.donnees).toHaveLength(JSON.stringify(clair).length + 1 + 16); // "é" is two UTF-8 bytes
  });

  it("takes fresh salt and IV each time: two exports of the same data differ", async () => {
    const a = await chiffrerSauvegarde({ x: 1 }, PHRASE, 1000);
    const b = await chiffrerSauvegarde({ x: 1 }, PHRASE, 1000);
    expect(a.sel).not.toEqual(b.sel);
    expect(a.iv).not.toEqual(b.iv);
    expect(a.donnees).not.toEqual(b.donnees);
    expect(a.sel).toHaveLength(16);
    expect(a.iv).toHaveLength(12);
  });

  it("refuses a pass phrase under 6 characters; exactly 6, spaces included, is accepted", async () => {
    await expect(chiffrerSauvegarde({}, "abcde", 1000)).rejects.toThrow(MESSAGE_PHRASE_SAUVEGARDE_COURTE);
    const e = await chiffrerSauvegarde({ ok: true }, "a b c ", ITERATIONS_MIN_LUES);
    expect(await dechiffrerSauvegarde(e, "a b c ")).toEqual({ ok: true });
    await expect(dechiffrerSauvegarde(e, "a b c")).rejects.toThrow();
  });

  it("decrypts an envelope without `iterations` (or with 0) with 600 000", async () => {
    const e = await chiffrerSauvegarde({ bonjour: "Nadia" }, PHRASE);
    const { iterations: _, ...sans } = e;
    expect(await dechiffrerSauvegarde(sans, PHRASE)).toEqual({ bonjour: "Nadia" });
    expect(lireEnveloppe({ ...e, iterations: 0 }).iterations).toBe(600000);
  });

  const octetsValides = { sel: new Array(16).fill(0), iv: new Array(12).fill(0), donnees: new Array(20).fill(0) };
  it.each([
    ["missing", undefined, 600_000],
    ["null", null, 600_000],
    ["0", 0, 600_000],
    ["100 000 (the least taken)", 100_000, 100_000],
    ["600 000", 600_000, 600_000],
    ["10 000 000 (the most taken)", ITERATIONS_MAX_LUES, 10_000_000],
    ["99 999", 99_999, null],
    ["1", 1, null],
    ["10 000 001", 10_000_001, null],
    ["2^53", 2 ** 53, null],
    ["fractional", 150_000.5, null],
    ["a text", "600000", null],
    ["negative", -600_000, null],
  ])("an envelope whose iterations is %s reads as %s (null: refused as invalid)", (_n, iterations, attendu) => {
    const brut = iterations === undefined ? octetsValides : { ...octetsValides, iterations };
    if (attendu === null) expect(() => lireEnveloppe(brut)).toThrow(/Enveloppe invalide : nombre d'itérations/);
    else expect(lireEnveloppe(brut).iterations).toBe(attendu);
  });

  it("refuses to restore a file asking for too few iterations, though the pass phrase is right", async () => {
    await peupler();
    const avant = await photoBase();
    const texte = serialiserEnveloppe(await chiffrerSauvegarde({ [VAC]: [] }, PHRASE, ITERATIONS_MIN_LUES - 1));
    await expect(restaurerSauvegarde(texte, PHRASE, "awa")).rejects.toThrow(MESSAGE_RESTAURATION_INVALIDE);
    expect(await photoBase()).toEqual(avant);
  });

  it.each([
    ["not an object", [1, 2, 3]],
    ["salt of 15 bytes", { sel: new Array(15).fill(0), iv: new Array(12).fill(0), donnees: new Array(20).fill(0) }],
    ["IV missing", { sel: new Array(16).fill(0), donnees: new Array(20).fill(0) }],
    ["byte out of range", { sel: new Array(16).fill(0), iv: new Array(12).fill(256), donnees: new Array(20).fill(0) }],
    ["byte as text", { sel: new Array(16).fill("1"), iv: new Array(12).fill(0), donnees: new Array(20).fill(0) }],
    ["data shorter than the tag", { sel: new Array(16).fill(0), iv: new Array(12).fill(0), donnees: new Array(15).fill(0) }],
    ["negative iterations", { iterations: -5, sel: new Array(16).fill(0), iv: new Array(12).fill(0), donnees: new Array(20).fill(0) }],
  ])("refuses an envelope with %s before any key derivation", (_, brut) => {
    expect(() => lireEnveloppe(brut)).toThrow(/Enveloppe invalide/);
  });
});

describe("file text written and read without JSON", () => {
  const tous = Array.from({ length: 256 }, (_, i) => i);
  const enveloppe = (iterations: number, sel: number[], iv: number[], donnees: number[]): BackupEnvelope => ({
    version: 1,
    algorithme: "AES-256-GCM",
    kdf: "PBKDF2-SHA-256",
    iterations,
    sel,
    iv,
    donnees,
  });
  const canonique = enveloppe(600_000, [...SEL], [...IV], [...tous, 0, 9, 10, 99, 100, 255]);

  it.each([
    ["every byte value", canonique],
    ["no iterations count (0)", enveloppe(0, [...SEL], [...IV], tous)],
    ["empty arrays", enveloppe(100_000, [], [], [])],
    ["one byte each", enveloppe(10_000_000, [7], [0], [255])],
  ])("writes the bytes of the two-space JSON text: %s", (_n, e) => {
    const octets = octetsEnveloppe({ iterations: e.iterations, sel: Uint8Array.from(e.sel), iv: Uint8Array.from(e.iv), donnees: Uint8Array.from(e.donnees) });
    expect(new TextDecoder().decode(octets)).toBe(serialiserEnveloppe(e));
  });

  const texte = serialiserEnveloppe(canonique);
  const issue = (lire: () => EnveloppeLue) => {
    try {
      const l = lire();
      return { iterations: l.iterations, sel: [...l.sel], iv: [...l.iv], donnees: [...l.donnees] };
    } catch {
      return "refusé";
    }
  };
  it.each([
    ["as written", texte, true],
    ["iterations 0", serialiserEnveloppe({ ...canonique, iterations: 0 }), true],
    ["too few iterations", serialiserEnveloppe({ ...canonique, iterations: 99_999 }), false],
    ["iterations past 2^53", texte.replace('"iterations": 600000', '"iterations": 9007199254740993'), false],
    ["salt of 15 bytes", serialiserEnveloppe({ ...canonique, sel: canonique.sel.slice(1) }), false],
    ["data shorter than the tag", serialiserEnveloppe({ ...canonique, donnees: canonique.donnees.slice(0, 15) }), false],
    ["empty data", serialiserEnveloppe({ ...canonique, donnees: [] }), false],
    ["a line break at the end", `${texte}\n`, true],
    ["compact JSON", JSON.stringify(canonique), true],
    ["four-space JSON", JSON.stringify(canonique, null, 4), true],
    ["keys in another order", JSON.stringify({ ...canonique, version: undefined, v: 1 }, null, 2), true],
    ["version 2", serialiserEnveloppe({ ...canonique, version: 2 }), true],
    ["a byte with a leading zero", texte.replace("\n    7,", "\n    07,"), false],
    ["a byte of 256", texte.replace("\n    255,", "\n    256,"), false],
    ["a byte of 1000", texte.replace("\n    255,", "\n    1000,"), false],
    ["a negative byte", texte.replace("\n    7,", "\n    -7,"), false],
    ["a fractional byte", texte.replace("\n    7,", "\n    7.0,"), true],
    ["a byte as text", texte.replace("\n    7,", '\n    "7",'), false],
    ["a comma after the last byte", texte.replace(/\n {2}\]\n\}$/, ",\n  ]\n}"), false],
    ["cut short", texte.slice(0, -5), false],
    ["cut inside a byte line", texte.slice(0, texte.indexOf('"donnees"') + 40), false],
    ["no data array", texte.slice(0, texte.indexOf(',\n  "donnees"')) + "\n}", false],
  ])("reads %s as JSON and lireEnveloppe do", (_n, t, lisible) => {
    const attendu = issue(() => lireEnveloppe(JSON.parse(t)));
    expect(issue(() => lireEnveloppeTexte(t))).toEqual(attendu);
    expect(attendu !== "refusé").toBe(lisible);
  });

  it("reads a file laid out as written without going through JSON", () => {
    const parse = vi.spyOn(JSON, "parse");
    expect(lireEnveloppeTexte(texte).donnees).toEqual(Uint8Array.from(canonique.donnees));
    expect(parse).not.toHaveBeenCalled();
  });
});

describe("file text decrypted", () => {
  const clair = { application: "com.kalixo.nidora", n: "é", lignes: [{ id: "v1" }] };
  const issue = async (f: () => Promise<unknown>) => f().catch(() => "refusé");
  const dernierOctet = /\n {4}(\d+)\n {2}\]\n\}$/;
  it.each([
    ["as written", (t: string) => t, PHRASE, true],
    ["with a wrong pass phrase", (t: string) => t, `${PHRASE} `, false],
    ["a line break at the end", (t: string) => `${t}\n`, PHRASE, true],
    ["four-space JSON", (t: string) => JSON.stringify(JSON.parse(t), null, 4), PHRASE, true],
    ["compact JSON", (t: string) => JSON.stringify(JSON.parse(t)), PHRASE, true],
    ["a fractional last byte", (t: string) => t.replace(dernierOctet, "\n    $1.0\n  ]\n}"), PHRASE, true],
    ["a last byte changed", (t: string) => t.replace(dernierOctet, (_l, o) => `\n    ${Number(o) ^ 1}\n  ]\n}`), PHRASE, false],
    ["a last byte of 256", (t: string) => t.replace(dernierOctet, "\n    256\n  ]\n}"), PHRASE, false],
    ["cut short", (t: string) => t.slice(0, -5), PHRASE, false],
    ["too few iterations", (t: string) => t.replace('"iterations": 100000', '"iterations": 99999'), PHRASE, false],
    ["a salt of 15 bytes", (t: string) => t.replace(/"sel": \[\n {4}\d+,/, '"sel": ['), PHRASE, false],
    ["no data array", (t: string) => t.slice(0, t.indexOf(',\n  "donnees"')) + "\n}", PHRASE, false],
  ])("decrypts a file %s as JSON and dechiffrerSauvegarde do", async (_n, changer, phrase, lisible) => {
    const t = changer(serialiserEnveloppe(await chiffrerSauvegarde(clair, PHRASE, ITERATIONS_MIN_LUES, tirageFixe)));
    const attendu = await issue(async () => dechiffrerSauvegarde(JSON.parse(t), phrase));
    const derivations = vi.spyOn(globalThis.crypto.subtle, "deriveKey");
    expect(await issue(() => dechiffrerTexteSauvegarde(t, phrase))).toEqual(attendu);
    expect(attendu !== "refusé").toBe(lisible);
    // A count or a salt that cannot be taken is refused before any key is derived.
    if (/iterations|salt/.test(_n)) expect(derivations).not.toHaveBeenCalled();
  });
});

describe("export", () => {
  it("hands the saver the same Base-64 as the general encoder, for long ASCII texts and for any other", () => {
    const long = JSON.stringify({ donnees: Array.from({ length: 400_001 }, (_, i) => i % 256) }, null, 2);
    for (const texte of [long, "", "a", "ab", "abc", "Bébé — 25 000 FCFA"]) expect(contenuBase64(texte)).toBe(texteVersBase64(texte));
  });

  it("gives the same Base-64 from the file's bytes as from its text, with or without the engine's own encoder", () => {
    const texte = JSON.stringify({ donnees: Array.from({ length: 100_001 }, (_, i) => i % 256) }, null, 2);
    const octets = new TextEncoder().encode(texte);
    const avecEncodeur = Object.assign(new TextEncoder().encode(texte), { toBase64: () => Buffer.from(octets).toString("base64") });
    expect(contenuBase64(octets)).toBe(texteVersBase64(texte));
    expect(contenuBase64(avecEncodeur)).toBe(texteVersBase64(texte));
  });

  it("a file the interface builds decrypts with Node's own crypto to the database content", async () => {
    await peupler();
    await base().module(CRO).put({ id: "ex-module2-1", op_uuid: "op-ex", version_enregistrement: 1, cree_le: "", modifie_le: "", est_formation: false, est_exemple: true });
    const structure = { ...structureParDefaut(), nomOrganisme: "Famille Mbemba", logoDataUrl: "data:image/png;base64,iVBORw0KGgo=" };
    const f = await creerSauvegarde(PHRASE, structure);
    expect(f.nomFichier).toMatch(/^ndr-sauvegarde-\d+\.kalixo\.json$/);
    expect(Number(/\d+/.exec(f.nomFichier)![0])).toBeGreaterThan(Date.UTC(2026, 10, 18, 9, 30));
    expect(nomFichierSauvegarde(1796126424026)).toBe("ndr-sauvegarde-1796126424026.kalixo.json");

    const clair = dechiffrerAvecNode(f.texte, PHRASE) as { [cle: string]: unknown };
    expect(Object.keys(clair)).toEqual(["application", "exporte_le", "structure", VAC, CRO, ALI, RDV, BUD]);
    expect(clair.application).toBe("com.kalixo.nidora");
    expect(clair.exporte_le).toMatch(/^2026-11-18T09:30:\d\d\.\d{3}Z$/);
    expect(clair.structure).toEqual(structure);
    for (const m of CATALOGUE) expect(clair[m.table]).toEqual(await base().module(m.table).toArray());
    // Training and example records travel too; accounts, journal, markers and progress do not.
    expect((clair[VAC] as { id: string }[]).map((r) => r.id).sort()).toEqual(["v-formation", "v1", "v2"]);
    expect((clair[CRO] as { id: string }[]).map((r) => r.id).sort()).toEqual(["c1", "ex-module2-1"]);
    expect(JSON.stringify(clair)).not.toMatch(/pin_hash_hex|hash_courant|tombstones|apprenant_id/);
  });

  it("writes the very bytes of the envelope of the plaintext: its keys, tables and rows in order", async () => {
    await peupler();
    const structure = { ...structureParDefaut(), nomOrganisme: "Famille Mbemba" };
    const f = await creerSauvegarde(PHRASE, structure, tirageFixe);
    const cle = pbkdf2Sync(Buffer.from(PHRASE, "utf8"), Buffer.from(SEL), 600000, 32, "sha256");
    const dechiffreur = createDecipheriv("aes-256-gcm", cle, Buffer.from(IV));
    const donnees = Buffer.from((JSON.parse(f.texte) as BackupEnvelope).donnees);
    dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
    const texteClair = Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()]).toString("utf8");
    const exporteLe = (JSON.parse(texteClair) as { exporte_le: string }).exporte_le;
    const attendu: { [cle: string]: unknown } = { application: "com.kalixo.nidora", exporte_le: exporteLe, structure };
    for (const m of CATALOGUE) attendu[m.table] = await base().module(m.table).toArray();
    expect(texteClair).toBe(JSON.stringify(attendu));
    expect(f.octets).toEqual(octetsEnveloppe(await chiffrerOctets(attendu, PHRASE, ITERATIONS_SAUVEGARDE, tirageFixe)));
  });

  it("builds the plaintext with the settings passed in, not the stored ones", async () => {
    await peupler();
    const enCours = { ...structureParDefaut(), nomOrganisme: "En mémoire" };
    expect((await construireContenu(enCours)).structure).toEqual(enCours);
  });
});

describe("restore", () => {
  async function fichier(contenu: unknown, phrase = PHRASE) {
    return serialiserEnveloppe(await chiffrerSauvegarde(contenu, phrase));
  }

  it("replaces exactly the named tables and keeps accounts, journal (+1), markers and progress", async () => {
    await peupler();
    const avant = await photoBase();
    const nouvelle = { id: "v9", op_uuid: "op-9", version_enregistrement: 4, cree_le: "x", modifie_le: "y", est_formation: false, nom_vaccin: "BCG" };
    const texte = await fichier({
      application: "com.kalixo.nidora",
      structure: { nomOrganisme: "Famille restaurée", paysCode: "CD", devise: "CDF" },
      [VAC]: [nouvelle],
      [BUD]: [],
      [ALI]: "pas une liste",
    });
    const r = await restaurerSauvegarde(texte, PHRASE, "awa");
    expect(r.tablesRestaurees).toBe(2);
    expect(r.lignesRestaurees).toBe(1);
    expect(r.structure).toEqual({ ...structureParDefaut(), nomOrganisme: "Famille restaurée", paysCode: "CD", devise: "CDF" });

    const apres = await photoBase();
    expect(apres[VAC]).toEqual([nouvelle]);
    expect(apres[BUD]).toEqual([]);
    for (const t of [CRO, ALI, RDV, "comptes", "meta", "formation"]) expect(apres[t]).toEqual(avant[t]);
    expect(apres.parametres).toEqual([{ cle: "structure", valeur: r.structure }]);
    expect(apres.journal).toHaveLength(avant.journal.length + 1);
    const derniere = await base().journal.orderBy("horodatage").last();
    expect(derniere).toMatchObject({ utilisateur: "awa", action: "RESTAURATION_SAUVEGARDE", cible: "base_locale", details: "tables=2;lignes=1" });
  });

  it("gives back what was exported, example and training records included, on another (empty) device", async () => {
    await peupler();
    const structure = { ...structureParDefaut(), nomOrganisme: "Famille Mbemba" };
    const f = await creerSauvegarde(PHRASE, structure);
    const tables = Object.fromEntries(await Promise.all(CATALOGUE.map(async (m) => [m.table, await base().module(m.table).toArray()])));
    await supprimerBase();
    const r = await restaurerSauvegarde(f.texte, PHRASE, "");
    expect(r.lignesRestaurees).toBe(6);
    for (const m of CATALOGUE) expect(await base().module(m.table).toArray()).toEqual(tables[m.table]);
    expect((await base().journal.toArray()).map((e) => [e.utilisateur, e.action])).toEqual([["proprietaire", "RESTAURATION_SAUVEGARDE"]]);
  });

  it("refuses every bad input with one message and writes nothing", async () => {
    await peupler();
    const bon = await fichier({ [VAC]: [], structure: { nomOrganisme: "Intrus" } });
    const env = JSON.parse(bon) as BackupEnvelope;
    const octetChange = JSON.stringify({ ...env, donnees: env.donnees.map((o, i) => (i === 5 ? o ^ 1 : o)) }, null, 2);
    const tagTronque = JSON.stringify({ ...env, donnees: env.donnees.slice(0, -3) }, null, 2);
    const cas: [string, string, string][] = [
      ["a pass phrase one character off", bon, "Bébé Nadia 2027"],
      ["trailing spaces added", bon, `${PHRASE}  `],
      ["one changed byte in donnees", octetChange, PHRASE],
      ["a truncated file", bon.slice(0, Math.floor(bon.length / 2)), PHRASE],
      ["bytes cut off the end of donnees", tagTronque, PHRASE],
      ["plain JSON that is not an envelope", JSON.stringify({ [VAC]: [], structure: {} }), PHRASE],
      ["a plaintext that is not an object", await fichier([1, 2]), PHRASE],
      ["an empty file", "", PHRASE],
    ];
    const avant = await photoBase();
    for (const [nom, texte, phrase] of cas) {
      await expect(restaurerSauvegarde(texte, phrase, "awa"), nom).rejects.toThrow(MESSAGE_RESTAURATION_INVALIDE);
    }
    expect(await photoBase()).toEqual(avant);
  });

  it.each([
    ["a row without id", [{ id: "n1" }, { nom_vaccin: "sans id" }]],
    ["a row with an empty id", [{ id: "" }]],
    ["a row whose id is an object", [{ id: { x: 1 } }]],
    ["a row that is not an object", [{ id: "n1" }, "texte"]],
    ["a null row", [null]],
    ["two rows with the same id", [{ id: "n1", nom_vaccin: "A" }, { id: "n1", nom_vaccin: "B" }]],
  ])("refuses a backup whose listed table holds %s, in the check step, and writes nothing", async (_n, lignes) => {
    await peupler();
    const avant = await photoBase();
    const texte = await fichier({ structure: { nomOrganisme: "Jamais" }, [CRO]: [{ id: "c-neuf" }], [VAC]: lignes });
    await expect(ouvrirSauvegarde(texte, PHRASE)).rejects.toThrow(MESSAGE_RESTAURATION_INVALIDE);
    await expect(restaurerSauvegarde(texte, PHRASE, "awa")).rejects.toThrow(MESSAGE_RESTAURATION_INVALIDE);
    expect(await photoBase()).toEqual(avant);
  });

  it("takes rows keyed by numbers, and the same number and text as two keys", async () => {
    const texte = await fichier({ [VAC]: [{ id: 7 }, { id: "7" }] });
    expect(await restaurerSauvegarde(texte, PHRASE, "awa")).toMatchObject({ tablesRestaurees: 1, lignesRestaurees: 2 });
    expect(await base().module(VAC).count()).toBe(2);
  });

  it("leaves every store as it was when the write fails halfway", async () => {
    await peupler();
    const texte = await fichier({
      structure: { nomOrganisme: "Jamais" },
      [VAC]: [{ id: "n1" }],
      [CRO]: [],
      [ALI]: [{ id: "n2" }],
      [BUD]: [{ id: "n3" }],
    });
    const avant = await photoBase();
    // The third table's write fails after the first two were cleared and rewritten.
    const espion = vi.spyOn(base().module(ALI), "bulkPut").mockImplementation((() => Promise.reject(new Error("QuotaExceededError"))) as never);
    await expect(restaurerSauvegarde(texte, PHRASE, "awa")).rejects.toThrow(MESSAGE_RESTAURATION_INVALIDE);
    expect(espion).toHaveBeenCalledTimes(1);
    expect(await photoBase()).toEqual(avant);
  });
});
