import { createHash } from "node:crypto";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { base, ecrireEnregistrement, supprimerBase } from "./db";
import { definirHorloge } from "../commun/formats";
import { HASH_ZERO, ajouterJournal, derniersJournal, empreinteEntree, texteChaine, verifierEntrees, verifierJournal, type JournalEntry } from "./journal";

const T0 = Date.UTC(2026, 10, 18, 9, 30, 0);

beforeEach(async () => {
  await supprimerBase();
  let ms = T0;
  definirHorloge(() => (ms += 1000));
});
afterEach(() => definirHorloge());

async function remplir(n: number) {
  for (let i = 0; i < n; i++) await ajouterJournal("awa", "CREATION", `t:${i}`, `version=${i}`);
  return base().journal.orderBy("horodatage").toArray();
}

describe("append", () => {
  it("chains from 64 zeros, hashes the chain text with SHA-256 and defaults the user", async () => {
    const premier = await ajouterJournal("", "INITIALISATION", "appareil_maitre", "Mon Entreprise");
    expect(premier.hash_precedent).toBe(HASH_ZERO);
    expect(premier.utilisateur).toBe("proprietaire");
    expect(premier.horodatage).toBe("2026-11-18T09:30:01.000Z");
    const texte = `${HASH_ZERO}|2026-11-18T09:30:01.000Z|proprietaire|INITIALISATION|appareil_maitre|Mon Entreprise`;
    expect(texteChaine(premier)).toBe(texte);
    expect(premier.hash_courant).toBe(createHash("sha256").update(texte, "utf8").digest("hex"));

    const second = await ajouterJournal("awa", "MAJ_PARAMETRES", "structure", "Crèche « Les Étoiles » | Ngoma");
    expect(second.hash_precedent).toBe(premier.hash_courant);
    expect(second.hash_courant).toBe(createHash("sha256").update(texteChaine(second), "utf8").digest("hex"));
    expect(await verifierJournal()).toEqual({ intact: true, total: 2 });
  });

  it("keeps time stamps strictly increasing when the clock stands still or goes back", async () => {
    const figes = [T0, T0, T0, T0 - 60_000, T0 + 2];
    let i = 0;
    definirHorloge(() => figes[Math.min(i++, figes.length - 1)]);
    for (let k = 0; k < figes.length; k++) await ajouterJournal("awa", "CREATION", `t:${k}`, "version=1");
    const entrees = await base().journal.orderBy("horodatage").toArray();
    expect(entrees.map((e) => e.cible)).toEqual(["t:0", "t:1", "t:2", "t:3", "t:4"]);
    expect(entrees.map((e) => e.horodatage.slice(17))).toEqual(["00.000Z", "00.001Z", "00.002Z", "00.003Z", "00.004Z"]);
    expect(await verifierJournal()).toEqual({ intact: true, total: 5 });
  });

  it("chains many appends of the same millisecond, also inside record writes", async () => {
    definirHorloge(() => T0);
    for (let k = 0; k < 30; k++) await ecrireEnregistrement("vaccinations_bebe", { id: `r${k % 3}` }, "awa");
    expect(await verifierJournal()).toEqual({ intact: true, total: 30 });
  });

  it("gives two concurrent appends distinct predecessors", async () => {
    await Promise.all([1, 2, 3, 4].map((k) => ajouterJournal("awa", "CREATION", `t:${k}`, "")));
    const entrees = await base().journal.orderBy("horodatage").toArray();
    expect(new Set(entrees.map((e) => e.hash_precedent)).size).toBe(4);
    expect(await verifierJournal()).toEqual({ intact: true, total: 4 });
  });
});

describe("verify", () => {
  it("is intact when empty", async () => {
    expect(await verifierJournal()).toEqual({ intact: true, total: 0 });
  });

  it.each([
    ["details changed at 2", 2, async (ids: string[]) => base().journal.update(ids[2], { details: "version=99" }), 5],
    ["first entry's user changed", 0, async (ids: string[]) => base().journal.update(ids[0], { utilisateur: "intrus" }), 5],
    ["middle entry removed", 2, async (ids: string[]) => base().journal.delete(ids[2]), 4],
    ["last entry's hash rewritten", 4, async (ids: string[]) => base().journal.update(ids[4], { hash_courant: HASH_ZERO }), 5],
    ["entry re-hashed after an edit", 3, async (ids: string[]) => {
      const e = (await base().journal.get(ids[2]))!;
      const modifie = { ...e, details: "faux" };
      await base().journal.put({ ...modifie, hash_courant: empreinteEntree(modifie) });
    }, 5],
  ])("finds %s at index %i", async (_nom, index, alterer, total) => {
    const ids = (await remplir(5)).map((e) => e.id);
    await alterer(ids);
    expect(await verifierJournal()).toEqual({ intact: false, total, anomalieIndex: index });
  });
});

describe("digest", () => {
  it.each([
    ["plain ASCII", "version=1"],
    ["accents", "Fièvre après injection, paracétamol"],
    ["three-byte characters", "日本 · € ‰"],
    ["a character outside the basic plane", "bébé 👶 va bien"],
    ["a lone high surrogate", "a\ud800b"],
    ["a lone low surrogate at the end", "fin\udc00"],
    ["a long text", "é".repeat(3000)],
  ])("hashes the UTF-8 of the chain text with %s", (_cas, details) => {
    const contenu = { hash_precedent: HASH_ZERO, horodatage: "2026-11-18T09:30:00.000Z", utilisateur: "awa", action: "CREATION", cible: "t:1", details };
    expect(empreinteEntree(contenu)).toBe(createHash("sha256").update(Buffer.from(texteChaine(contenu), "utf8")).digest("hex"));
  });
});

// The check reads the store in key order and puts the entries in journal order itself: the ids are
// laid out once in journal order and once against it (within one time stamp the journal still
// goes by id), so that a slice in key order holds entries from all over the journal.
const DISPOSITIONS: [string, string[]][] = [
  ["ids in journal order", ["id-00", "id-01", "id-02", "id-03", "id-04", "id-05", "id-06", "id-07", "id-08"]],
  ["ids against journal order", ["z9", "m1", "m2", "m3", "m4", "c5", "b1", "b2", "a0"]],
];

describe.each(DISPOSITIONS)("verify in slices, %s", (_disposition, ids) => {
  // Entries chained by hand, several of them sharing a time stamp (as entries received from
  // another device may): journal order is then by id within the time stamp.
  async function chaineAvecHorodatagesEgaux() {
    const horodatages = ["a", "b", "b", "b", "b", "c", "d", "d", "e"].map((c) => `2026-11-18T09:30:0${"abcde".indexOf(c)}.000Z`);
    let precedent = HASH_ZERO;
    const entrees = horodatages.map((horodatage, i) => {
      const contenu = { hash_precedent: precedent, horodatage, utilisateur: "awa", action: "CREATION", cible: `t:${i}`, details: `n=${i}` };
      const e = { id: ids[i], ...contenu, hash_courant: empreinteEntree(contenu) };
      precedent = e.hash_courant;
      return e;
    });
    await base().journal.bulkPut(entrees);
    return entrees;
  }

  /** The verdict over the entries read through the `horodatage` index, the journal order itself. */
  async function verdictParIndex() {
    return verifierEntrees(await base().journal.orderBy("horodatage").toArray());
  }

  it.each([1, 2, 3, 4, 5, 9, 250, 2000])("reads every entry once, in journal order, by slices of %i", async (paquet) => {
    const entrees = await chaineAvecHorodatagesEgaux();
    expect((await base().journal.orderBy("horodatage").toArray()).map((e) => e.id)).toEqual(entrees.map((e) => e.id));
    expect(await verifierJournal(paquet)).toEqual({ intact: true, total: 9 });
  });

  it.each([
    [1, 0],
    [2, 3],
    [3, 4],
    [2, 8],
    [4, 7],
    [3, 2],
    [3, 5],
    [4, 3],
    [4, 4],
    [250, 6],
  ])("by slices of %i, reports a link broken at %i with its index in the whole journal", async (paquet, index) => {
    const entrees = await chaineAvecHorodatagesEgaux();
    await base().journal.update(entrees[index].id, { details: "falsifié" });
    expect(await verifierJournal(paquet)).toEqual({ intact: false, total: 9, anomalieIndex: index });
    expect(await verifierJournal(paquet)).toEqual(await verdictParIndex());
  });

  it.each([
    ["a digest whose hex is upper-case", 3, async (e: JournalEntry[]) => base().journal.update(e[3].id, { hash_courant: e[3].hash_courant.toUpperCase() })],
    ["a digest whose last character differs, the next entry naming it", 6, async (e: JournalEntry[]) => {
      const faux = `${e[6].hash_courant.slice(0, 63)}${e[6].hash_courant.endsWith("0") ? "1" : "0"}`;
      await base().journal.update(e[6].id, { hash_courant: faux });
      await base().journal.update(e[7].id, { hash_precedent: faux });
    }],
    ["a digest cut short", 8, async (e: JournalEntry[]) => base().journal.update(e[8].id, { hash_courant: e[8].hash_courant.slice(0, 63) })],
    ["the first and last entries swapped by their time stamps", 0, async (e: JournalEntry[]) => {
      await base().journal.update(e[0].id, { horodatage: e[8].horodatage });
      await base().journal.update(e[8].id, { horodatage: e[0].horodatage });
    }],
    ["an entry moved to the same time stamp as another, before it by id", 5, async (e: JournalEntry[]) => {
      await base().journal.delete(e[5].id);
      await base().journal.put({ ...e[5], id: "0-avant", horodatage: e[6].horodatage });
    }],
    ["a forged entry inserted between two others", 4, async (e: JournalEntry[]) => {
      const contenu = { hash_precedent: e[2].hash_courant, horodatage: e[2].horodatage, utilisateur: "intrus", action: "CREATION", cible: "t:x", details: "" };
      await base().journal.put({ id: `${e[2].id}x`, ...contenu, hash_courant: empreinteEntree(contenu) });
    }],
  ])("finds %s at index %i, as reading through the index does", async (_nom, index, alterer) => {
    const entrees = await chaineAvecHorodatagesEgaux();
    await alterer(entrees);
    const total = await base().journal.count();
    for (const paquet of [1, 3, 250]) expect(await verifierJournal(paquet)).toEqual({ intact: false, total, anomalieIndex: index });
    expect(await verdictParIndex()).toEqual({ intact: false, total, anomalieIndex: index });
  });

  it("leaves out an entry whose time stamp the index cannot hold, as the index does", async () => {
    await chaineAvecHorodatagesEgaux();
    await base().journal.put({ id: "sans-horodatage", hash_precedent: HASH_ZERO, utilisateur: "awa", action: "CREATION", cible: "t:x", details: "", hash_courant: HASH_ZERO } as unknown as JournalEntry);
    expect(await verifierJournal(2)).toEqual({ intact: true, total: 9 });
    expect(await verdictParIndex()).toEqual({ intact: true, total: 9 });
  });
});

describe("latest", () => {
  it("returns the n last entries, newest first", async () => {
    await remplir(5);
    expect((await derniersJournal(3)).map((e) => e.cible)).toEqual(["t:4", "t:3", "t:2"]);
    expect(await derniersJournal(0)).toEqual([]);
    expect(await derniersJournal(80)).toHaveLength(5);
  });
});
