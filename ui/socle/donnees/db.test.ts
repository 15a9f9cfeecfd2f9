import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../registres/catalogue";
import {
  NOM_BASE,
  appliquerMarqueurs,
  MAX_CLES_SUIVIES,
  base,
  chargerExemples,
  clesEcritesDepuis,
  compterTable,
  ecrireEnregistrement,
  ecrireMeta,
  ecrireLignesTelles,
  ecrireParametre,
  effacerExemples,
  fermerBase,
  fusionnerMarqueurs,
  generationDonnees,
  lireLigne,
  lireMarqueurs,
  lireMeta,
  lireParametre,
  lireTableGardee,
  listerTable,
  restaurerTables,
  supprimerBase,
  supprimerEnregistrements,
} from "./db";
import { definirHorloge, horodatageIso } from "../commun/formats";
import { derniersJournal, verifierJournal } from "./journal";

// A switch that makes the journal append fail, to check that a write is all or nothing.
const panne = vi.hoisted(() => ({ active: false }));
vi.mock("./journal", async (original) => {
  const vrai = await original<typeof import("./journal")>();
  return {
    ...vrai,
    ajouterJournal: (...args: Parameters<typeof vrai.ajouterJournal>) => {
      if (panne.active) return Promise.reject(new Error("Quota dépassé"));
      return vrai.ajouterJournal(...args);
    },
  };
});

const VAC = "vaccinations_bebe";
const BUD = "budget_depenses_bebe";

async function journal() {
  return (await derniersJournal(100000)).reverse().map((e) => `${e.action} ${e.cible} ${e.details}`);
}

beforeEach(async () => {
  await supprimerBase();
  let ms = Date.UTC(2026, 10, 18, 9, 30, 0);
  definirHorloge(() => (ms += 5));
  panne.active = false;
});
afterEach(() => definirHorloge());

describe("schema", () => {
  it("opens the named database with every store, its key and its indexes in order", async () => {
    const db = base();
    await db.open();
    expect(db.name).toBe(NOM_BASE);
    expect(NOM_BASE).toBe("kalixo_com_kalixo_nidora");
    expect(db.verno).toBe(1);
    const stores = Object.fromEntries(
      db.tables.map((t) => [t.name, [t.schema.primKey.name, ...t.schema.indexes.map((i) => i.name)].join(",")]),
    );
    expect(stores).toEqual({
      comptes: "id,identifiant,role,actif",
      parametres: "cle",
      journal: "id,horodatage,action,cible",
      meta: "cle",
      formation: "id,apprenant_id,module_id,etat",
      vaccinations_bebe: "id,cree_le,est_exemple,est_formation,code_vaccin,date_injection,date_rappel,nom_vaccin",
      croissance_eveil_bebe: "id,cree_le,est_exemple,est_formation,code_mesure,date_mesure,age_bebe,poids_kg",
      alimentation_bebe: "id,cree_le,est_exemple,est_formation,code_repas,date_repas,type_alimentation,detail_menu",
      consultations_pediatrie_bebe: "id,cree_le,est_exemple,est_formation,code_rdv,date_rdv,nom_praticien,type_consultation",
      budget_depenses_bebe: "id,cree_le,est_exemple,est_formation,numero_piece,date_operation,type_operation,libelle_operation",
    });
  });

  it("refuses a store that is not a module", async () => {
    await expect(ecrireEnregistrement("comptes", { id: "x" }, "awa")).rejects.toThrow("Table inconnue : comptes");
    await expect(listerTable("journal")).rejects.toThrow("Table inconnue");
  });
});

describe("written keys", () => {
  it("names the rows each kind of write touched since a counter value, and says when it cannot", async () => {
    await ecrireEnregistrement(VAC, { id: "a" }, "maman");
    await ecrireEnregistrement(BUD, { id: "b" }, "maman");
    const depart = generationDonnees(VAC);
    expect(clesEcritesDepuis(VAC, depart)).toEqual(new Set());

    // write, keys of VAC written since `depart` (null: any row may have changed)
    const cas: Array<[string, () => Promise<unknown>, Set<unknown> | null]> = [
      ["upsert", () => ecrireEnregistrement(VAC, { id: "c" }, "maman"), new Set(["c"])],
      ["other store", () => ecrireEnregistrement(BUD, { id: "d" }, "maman"), new Set(["c"])],
      ["rows as given", () => ecrireLignesTelles(VAC, [{ id: "e" }, { id: "f" }] as never[]), new Set(["c", "e", "f"])],
      ["grouped delete", () => supprimerEnregistrements(VAC, ["a", "zz"], "maman"), new Set(["c", "e", "f", "a", "zz"])],
      ["modify by query", () => base().module(VAC).where("id").equals("c").modify({ note: 1 }), new Set(["c", "e", "f", "a", "zz"])],
      ["clear", () => base().module(VAC).clear(), null],
    ];
    for (const [nom, ecrire, attendu] of cas) {
      await ecrire();
      expect(clesEcritesDepuis(VAC, depart), nom).toEqual(attendu);
    }
    // from a later value only the later writes count
    const apresVidage = generationDonnees(VAC);
    await ecrireEnregistrement(VAC, { id: "g" }, "maman");
    expect(clesEcritesDepuis(VAC, apresVidage)).toEqual(new Set(["g"]));
    // settings and meta are followed by key as well
    const p = generationDonnees("parametres");
    await ecrireParametre("structure", { nomOrganisme: "X" });
    expect(clesEcritesDepuis("parametres", p)).toEqual(new Set(["structure"]));
    // a reopened database: anything may have changed
    const avantFermeture = generationDonnees(VAC);
    fermerBase();
    expect(clesEcritesDepuis(VAC, avantFermeture)).toBeNull();
  });

  it("forgets the oldest writes past its limit, and then says it cannot tell", async () => {
    const depart = generationDonnees(VAC);
    await ecrireLignesTelles(VAC, Array.from({ length: MAX_CLES_SUIVIES }, (_, i) => ({ id: `l${i}` })) as never[]);
    const milieu = generationDonnees(VAC);
    await ecrireEnregistrement(VAC, { id: "dernier" }, "maman");
    expect(clesEcritesDepuis(VAC, depart)).toBeNull();
    expect(clesEcritesDepuis(VAC, milieu)).toEqual(new Set(["dernier"]));
  });
});

describe("record write", () => {
  it("is idempotent for the same op_uuid", async () => {
    const a = await ecrireEnregistrement(VAC, { id: "r1", op_uuid: "op-1", code_vaccin: "VAC-1" }, "awa");
    const b = await ecrireEnregistrement(VAC, { id: "r1", op_uuid: "op-1", code_vaccin: "VAC-2" }, "awa");
    expect(b).toEqual(a);
    expect(await listerTable(VAC)).toEqual([a]);
    expect(a.version_enregistrement).toBe(1);
    expect(await journal()).toEqual(["CREATION vaccinations_bebe:r1 version=1"]);
  });

  it("versions successive writes, keeps cree_le and untouched keys, replaces carried bookkeeping", async () => {
    const v1 = await ecrireEnregistrement(
      VAC,
      { id: "r1", code_vaccin: "VAC-1", centre_sante: "PMI", version_enregistrement: 7, cree_le: "2001-01-01T00:00:00.000Z", est_formation: true },
      "awa",
    );
    expect(v1).toMatchObject({ version_enregistrement: 1, est_formation: false, code_vaccin: "VAC-1" });
    expect(v1.cree_le).toBe(v1.modifie_le);
    expect(v1.cree_le).not.toBe("2001-01-01T00:00:00.000Z");
    expect(v1.op_uuid).toMatch(/^[0-9a-f-]{36}$/);

    const v2 = await ecrireEnregistrement(VAC, { id: "r1", code_vaccin: "VAC-9", cree_le: "2001-01-01T00:00:00.000Z" }, "bob");
    expect(v2).toMatchObject({ version_enregistrement: 2, code_vaccin: "VAC-9", centre_sante: "PMI", cree_le: v1.cree_le });
    expect(v2.modifie_le > v1.modifie_le).toBe(true);
    expect(v2.op_uuid).not.toBe(v1.op_uuid);
    expect(await journal()).toEqual(["CREATION vaccinations_bebe:r1 version=1", "MODIFICATION vaccinations_bebe:r1 version=2"]);
    expect((await derniersJournal(1))[0].utilisateur).toBe("bob");
  });

  it("gives a new id when none or an empty one is given", async () => {
    const a = await ecrireEnregistrement(BUD, { montant: 100 }, "awa");
    const b = await ecrireEnregistrement(BUD, { id: "", montant: 200 }, "awa");
    expect(a.id).toMatch(/^[0-9a-f]{8}-/);
    expect(b.id).not.toBe(a.id);
    expect(await compterTable(BUD)).toBe(2);
  });

  it("treats a stored row without a usable version as version 0", async () => {
    await restaurerTables({ [VAC]: [{ id: "r1", version_enregistrement: "abc" }] }, "awa");
    expect((await ecrireEnregistrement(VAC, { id: "r1" }, "awa")).version_enregistrement).toBe(1);
  });

  it("drops the deletion marker outside training, keeps it in training and journals nothing then", async () => {
    await supprimerEnregistrements(VAC, ["r1", "r2"], "awa");
    const formation = await ecrireEnregistrement(VAC, { id: "r1" }, "awa", true);
    expect(formation.est_formation).toBe(true);
    expect((await lireMarqueurs()).map((m) => m.id)).toEqual(["r1", "r2"]);
    expect(await journal()).toEqual(["SUPPRESSION_GROUPEE vaccinations_bebe nb=2"]);

    await ecrireEnregistrement(VAC, { id: "r1", op_uuid: "op-x" }, "awa");
    expect((await lireMarqueurs()).map((m) => m.id)).toEqual(["r2"]);
    expect(await journal()).toEqual(["SUPPRESSION_GROUPEE vaccinations_bebe nb=2", "MODIFICATION vaccinations_bebe:r1 version=2"]);
  });

  it("only drops the marker of the same store", async () => {
    await supprimerEnregistrements(BUD, ["r1"], "awa");
    await ecrireEnregistrement(VAC, { id: "r1" }, "awa");
    expect(await lireMarqueurs()).toMatchObject([{ table: BUD, id: "r1" }]);
  });

  it("leaves row, markers and journal as before when the journal append fails", async () => {
    await ecrireEnregistrement(VAC, { id: "r1", code_vaccin: "A" }, "awa");
    await supprimerEnregistrements(VAC, ["r2"], "awa");
    const avant = { ligne: await lireLigne(VAC, "r1"), marqueurs: await lireMarqueurs(), journal: await journal() };
    panne.active = true;
    await expect(ecrireEnregistrement(VAC, { id: "r1", code_vaccin: "B" }, "awa")).rejects.toThrow("Quota dépassé");
    await expect(ecrireEnregistrement(VAC, { id: "r2", code_vaccin: "C" }, "awa")).rejects.toThrow("Quota dépassé");
    await expect(supprimerEnregistrements(VAC, ["r1"], "awa")).rejects.toThrow("Quota dépassé");
    panne.active = false;
    expect({ ligne: await lireLigne(VAC, "r1"), marqueurs: await lireMarqueurs(), journal: await journal() }).toEqual(avant);
    expect(await lireLigne(VAC, "r2")).toBeUndefined();
  });
});

describe("grouped delete and markers", () => {
  it("does nothing for an empty selection", async () => {
    expect(await supprimerEnregistrements(VAC, [], "awa")).toBe(0);
    expect(await journal()).toEqual([]);
    expect(await lireMeta("tombstones_sync")).toBeUndefined();
  });

  it("deletes existing rows, marks every given id, counts the ids given", async () => {
    await ecrireEnregistrement(VAC, { id: "a" }, "awa");
    await ecrireEnregistrement(VAC, { id: "b" }, "awa");
    const n = await supprimerEnregistrements(VAC, ["a", "inconnu"], "bob");
    expect(n).toBe(2);
    expect((await listerTable(VAC)).map((r) => r.id)).toEqual(["b"]);
    expect(await lireMarqueurs()).toEqual([
      { table: VAC, id: "a", deleted_at: expect.any(String), deleted_by: "bob" },
      { table: VAC, id: "inconnu", deleted_at: expect.any(String), deleted_by: "bob" },
    ]);
    expect((await journal()).at(-1)).toBe("SUPPRESSION_GROUPEE vaccinations_bebe nb=2");
  });

  it("updates a re-deleted id in place", async () => {
    await supprimerEnregistrements(VAC, ["a"], "awa");
    await supprimerEnregistrements(VAC, ["b"], "awa");
    const premier = (await lireMarqueurs())[0];
    await supprimerEnregistrements(VAC, ["a"], "bob");
    const apres = await lireMarqueurs();
    expect(apres.map((m) => m.id)).toEqual(["a", "b"]);
    expect(apres[0].deleted_by).toBe("bob");
    expect(apres[0].deleted_at > premier.deleted_at).toBe(true);
  });

  it("keeps the last 2000 markers over 2001 one-by-one deletes", async () => {
    for (let i = 1; i <= 2001; i++) await supprimerEnregistrements(BUD, [`id-${i}`], "awa");
    const marqueurs = await lireMarqueurs();
    expect(marqueurs).toHaveLength(2000);
    expect(marqueurs[0].id).toBe("id-2");
    expect(marqueurs.at(-1)?.id).toBe("id-2001");
    expect(await verifierJournal()).toEqual({ intact: true, total: 2001 });
  }, 60_000);

  it("reads a marker list of the wrong shape as empty and replaces it on the next delete", async () => {
    await ecrireMeta("tombstones_sync", { pas: "une liste" });
    expect(await lireMarqueurs()).toEqual([]);
    await ecrireEnregistrement(VAC, { id: "a" }, "awa");
    await supprimerEnregistrements(VAC, ["a"], "awa");
    expect((await lireMarqueurs()).map((m) => m.id)).toEqual(["a"]);
  });

  it("merges received markers: received value wins, existing keys keep their place", async () => {
    await supprimerEnregistrements(VAC, ["a", "b"], "awa");
    const liste = await fusionnerMarqueurs([
      { table: VAC, id: "a", deleted_at: "2027-01-01T00:00:00.000Z", deleted_by: "tel" },
      { table: "inconnue", id: "z", deleted_at: "2027-01-01T00:00:00.000Z", deleted_by: "tel" },
      "n'importe quoi",
    ]);
    expect(liste.map((m) => `${m.table}|${m.id}|${m.deleted_by}`)).toEqual([`${VAC}|a|tel`, `${VAC}|b|awa`, "inconnue|z|tel"]);
    expect(await lireMarqueurs()).toEqual(liste);
  });

  it("applies received markers to the module stores only and journals the count", async () => {
    await ecrireEnregistrement(VAC, { id: "a" }, "awa");
    await ecrireEnregistrement(BUD, { id: "b" }, "awa");
    const recus = [
      { table: VAC, id: "a", deleted_at: "2027-01-01T00:00:00.000Z", deleted_by: "tel" },
      { table: BUD, id: "absent", deleted_at: "2027-01-01T00:00:00.000Z", deleted_by: "tel" },
      { table: "comptes", id: "b", deleted_at: "2027-01-01T00:00:00.000Z", deleted_by: "tel" },
      { table: BUD, id: "", deleted_at: "2027-01-01T00:00:00.000Z", deleted_by: "tel" },
    ];
    expect(await appliquerMarqueurs(recus, "sync")).toBe(1);
    expect(await listerTable(VAC)).toEqual([]);
    expect(await compterTable(BUD)).toBe(1);
    expect((await lireMarqueurs()).map((m) => `${m.table}|${m.id}`)).toEqual([`${VAC}|a`, `${BUD}|absent`, "comptes|b", `${BUD}|`]);
    expect((await journal()).at(-1)).toBe("SYNC_TOMBSTONES sync_locale nb=1");

    const avant = await journal();
    expect(await appliquerMarqueurs(recus, "sync")).toBe(0);
    expect(await appliquerMarqueurs([], "sync")).toBe(0);
    expect(await journal()).toEqual(avant);
  });
});

describe("examples", () => {
  it("loads the 15 examples once, with computed fields, and clears only unedited ones", async () => {
    expect(await chargerExemples("awa")).toBe(15);
    const vac = await lireLigne(VAC, "ex-module1-2");
    expect(vac).toMatchObject({
      code_vaccin: "VAC-NDR-002",
      montant_total: 2000,
      reste_a_payer: 0,
      op_uuid: "op-ex-module1-2",
      version_enregistrement: 1,
      est_exemple: true,
      est_formation: false,
    });
    expect(await lireLigne("croissance_eveil_bebe", "ex-module2-3")).toMatchObject({ montant_total: 10000 });
    for (const m of CATALOGUE) expect((await listerTable(m.table)).map((r) => r.id).sort()).toEqual([1, 2, 3].map((n) => `ex-${m.id}-${n}`));
    expect(await marqueursEtJournal()).toEqual({ marqueurs: undefined, journal: ["GENERATION_EXEMPLES tous_modules nb=15"] });

    await ecrireEnregistrement(VAC, { ...vac, op_uuid: undefined, est_exemple: false, centre_sante: "Autre PMI" }, "awa");
    expect(await chargerExemples("awa")).toBe(0);
    expect((await lireLigne(VAC, "ex-module1-2"))?.centre_sante).toBe("Autre PMI");

    await ecrireEnregistrement(BUD, { id: "reel", montant: 5 }, "awa");
    expect(await effacerExemples("awa")).toBe(14);
    expect((await listerTable(VAC)).map((r) => r.id)).toEqual(["ex-module1-2"]);
    expect((await listerTable(BUD)).map((r) => r.id)).toEqual(["reel"]);
    expect(await effacerExemples("awa")).toBe(0);
    expect(await lireMarqueurs()).toEqual([]);
    expect((await journal()).filter((l) => l.includes("EXEMPLES"))).toEqual([
      "GENERATION_EXEMPLES tous_modules nb=15",
      "GENERATION_EXEMPLES tous_modules nb=0",
      "EFFACEMENT_EXEMPLES tous_modules nb=14",
      "EFFACEMENT_EXEMPLES tous_modules nb=0",
    ]);
  });

  async function marqueursEtJournal() {
    return { marqueurs: await lireMeta("tombstones_sync"), journal: await journal() };
  }
});

describe("restore", () => {
  it("replaces listed tables, leaves the others, stores the structure and journals once", async () => {
    await ecrireEnregistrement(VAC, { id: "v-ancien" }, "awa");
    await ecrireEnregistrement(BUD, { id: "b-ancien" }, "awa");
    await ecrireEnregistrement("alimentation_bebe", { id: "a-ancien" }, "awa");
    await supprimerEnregistrements(VAC, ["x"], "awa");
    const marqueurs = await lireMarqueurs();
    const ligne = { id: "v-neuf", version_enregistrement: 4, cree_le: "2025-01-01T00:00:00.000Z", est_formation: true };
    const r = await restaurerTables(
      {
        [VAC]: [ligne],
        [BUD]: [],
        alimentation_bebe: "pas une liste",
        structure: { nomOrganisme: "Famille Ngoma" },
        comptes: [{ id: "intrus" }],
      },
      "awa",
    );
    expect(r).toEqual({
      tablesRestaurees: 2,
      lignesRestaurees: 1,
      structure: expect.objectContaining({ nomOrganisme: "Famille Ngoma", devise: "FCFA" }),
    });
    expect(await listerTable(VAC)).toEqual([ligne]);
    expect(await listerTable(BUD)).toEqual([]);
    expect((await listerTable("alimentation_bebe")).map((x) => x.id)).toEqual(["a-ancien"]);
    expect(await lireParametre("structure")).toEqual(r.structure);
    expect(await base().comptes.count()).toBe(0);
    expect(await lireMarqueurs()).toEqual(marqueurs);
    expect((await journal()).at(-1)).toBe("RESTAURATION_SAUVEGARDE base_locale tables=2;lignes=1");
  });

  it.each([
    ["a row without id", [{ id: "v-neuf" }, { sans: "id" }]],
    ["a null row", [null]],
    ["two rows with one id", [{ id: "v-neuf" }, { id: "v-neuf" }]],
  ])("refuses a backup whose listed table holds %s: no table, setting or journal entry changes", async (_n, lignes) => {
    await ecrireEnregistrement(VAC, { id: "v-ancien" }, "awa");
    await ecrireEnregistrement(BUD, { id: "b-ancien" }, "awa");
    const avant = { vac: await listerTable(VAC), bud: await listerTable(BUD), journal: await journal() };
    await expect(restaurerTables({ [BUD]: [], [VAC]: lignes, structure: { nomOrganisme: "Jamais" } }, "awa")).rejects.toThrow(/Sauvegarde invalide/);
    expect({ vac: await listerTable(VAC), bud: await listerTable(BUD), journal: await journal() }).toEqual(avant);
    expect(await lireParametre("structure")).toBeUndefined();
  });

  // Rows stored straight (as a sync import or an older version may have left them), then a restore.
  const d = (id: string, extra: Record<string, unknown> = {}) => ({ id, op_uuid: `op-${id}`, version_enregistrement: 1, nom_vaccin: "BCG", doses: [1, { lot: "A" }], ...extra });
  const cas: [string, Record<string, unknown>[], Record<string, unknown>[], string[] | null][] = [
    ["the same rows", [d("a"), d("b"), d("c")], [d("c"), d("a"), d("b")], []],
    [
      "overlapping rows: some kept, some changed, some gone, some new",
      [d("a"), d("b"), d("c"), d("e")],
      [d("a"), d("b", { nom_vaccin: "Polio" }), d("d"), d("e", { doses: [1, { lot: "B" }] })],
      ["b", "c", "d", "e"],
    ],
    ["rows that share no key", [d("a"), d("b")], [d("x"), d("y"), d("z")], null],
    ["rows of which few stay (emptied and written whole)", [d("a"), d("b"), d("c"), d("e")], [d("a"), d("x")], null],
    ["an empty list over stored rows", [d("a"), d("b")], [], null],
    ["rows over an empty store", [], [d("a"), d("b")], ["a", "b"]],
    [
      "rows that read alike as JSON but are not stored alike",
      [
        d("a"),
        { id: "k", nom_vaccin: "BCG", op_uuid: "op-k" },
        d("n", { doses: 1 }),
        d("u", { reste: undefined }),
        d("t", { le: new Date(Date.UTC(2026, 0, 2)) }),
        d("z", { doses: -0 }),
        d("v", { doses: [1, undefined] }),
      ],
      [
        d("a"),
        { id: "k", op_uuid: "op-k", nom_vaccin: "BCG" },
        d("n", { doses: "1" }),
        d("u"),
        d("t", { le: "2026-01-02T00:00:00.000Z" }),
        d("z", { doses: 0 }),
        d("v", { doses: [1, null] }),
      ],
      ["k", "n", "t", "u", "v", "z"],
    ],
  ];
  it.each(cas)("restored over %s, a table holds exactly the backup's rows, and only differing rows are written", async (_n, avant, lignes, ecrites) => {
    await ecrireLignesTelles(VAC, avant as never[]);
    await compterTable(VAC);
    const depuis = generationDonnees(VAC);
    await restaurerTables({ [VAC]: lignes }, "awa");
    const stockees = await base().module(VAC).toArray();
    const attendues = [...lignes].sort((x, y) => String(x.id).localeCompare(String(y.id)));
    expect(stockees).toStrictEqual(attendues);
    // Key order and values JSON cannot tell apart count too.
    expect(stockees.map((r) => Object.keys(r))).toEqual(attendues.map((r) => Object.keys(r)));
    expect(stockees.map((r) => Object.is(r.doses, -0))).toEqual(attendues.map((r) => Object.is(r.doses, -0)));
    const cles = clesEcritesDepuis(VAC, depuis);
    expect(cles === null ? null : [...cles].map(String).sort()).toEqual(ecrites);
  });

  it.each([
    ["deleting the rows that went", () => vi.spyOn(base().module(VAC), "bulkDelete")],
    ["writing the changed rows", () => vi.spyOn(base().module(BUD), "bulkPut")],
    ["storing the settings", () => vi.spyOn(base().parametres, "put")],
    ["the journal entry", null],
  ])("leaves every store as it was when %s fails, tables compared row by row", async (_n, espion) => {
    await ecrireLignesTelles(VAC, [d("a"), d("b"), d("c")] as never[]);
    await ecrireLignesTelles(BUD, [d("p"), d("q")] as never[]);
    await ecrireParametre("structure", { nomOrganisme: "Avant" });
    await ecrireEnregistrement("alimentation_bebe", { id: "al" }, "awa");
    const photo = async () => Object.fromEntries(await Promise.all(base().tables.map(async (t) => [t.name, await t.toArray()])));
    const avant = await photo();
    if (espion) espion().mockImplementation((() => Promise.reject(new Error("Quota dépassé"))) as never);
    else panne.active = true;
    await expect(
      restaurerTables({ [VAC]: [d("a"), d("b", { nom_vaccin: "Polio" })], [BUD]: [d("p"), d("q", { nom_vaccin: "Rota" }), d("r")], structure: { nomOrganisme: "Après" } }, "awa"),
    ).rejects.toThrow();
    vi.restoreAllMocks();
    panne.active = false;
    expect(await photo()).toStrictEqual(avant);
    expect(await verifierJournal()).toMatchObject({ intact: true });
  });

  it("restores nothing from a backup that is not an object but still journals", async () => {
    expect(await restaurerTables(null, "awa")).toEqual({ tablesRestaurees: 0, lignesRestaurees: 0 });
    expect(await journal()).toEqual(["RESTAURATION_SAUVEGARDE base_locale tables=0;lignes=0"]);
  });
});

describe("time stamps", () => {
  it("uses the injected clock", async () => {
    definirHorloge(() => Date.UTC(2026, 0, 2, 3, 4, 5, 6));
    const r = await ecrireEnregistrement(VAC, { id: "r" }, "awa");
    expect(r.cree_le).toBe(horodatageIso(Date.UTC(2026, 0, 2, 3, 4, 5, 6)));
  });
});

describe("whole-store reads kept in memory", () => {
  /** Puts a row through IndexedDB itself, as another program or an earlier version would. */
  async function poserSansDexie(table: string, ligne: object) {
    const idb = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open(NOM_BASE);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    await new Promise<void>((ok, ko) => {
      const t = idb.transaction(table, "readwrite");
      t.objectStore(table).put(ligne);
      t.oncomplete = () => ok();
      t.onerror = () => ko(t.error);
    });
    idb.close();
  }
  /** What another page of the application says after writing `table`. */
  async function annoncer(table: string) {
    const autrePage = new BroadcastChannel(`${NOM_BASE}-ecritures`);
    autrePage.postMessage(table);
    autrePage.close();
    await new Promise((ok) => setTimeout(ok, 20));
  }
  /** The store read whole through IndexedDB itself, in key order. */
  async function lireSansDexie(table: string): Promise<unknown[]> {
    const idb = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open(NOM_BASE);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const lignes = await new Promise<unknown[]>((ok, ko) => {
      const r = idb.transaction(table).objectStore(table).getAll();
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    idb.close();
    return lignes;
  }
  const codes = async () => (await listerTable(VAC)).map((r) => `${r.id}:${r.code_vaccin}`).sort();

  beforeEach(async () => {
    await ecrireEnregistrement(VAC, { id: "a", code_vaccin: "A1" }, "awa");
    await ecrireEnregistrement(VAC, { id: "b", code_vaccin: "B1" }, "awa");
    expect(await codes()).toEqual(["a:A1", "b:B1"]);
  });

  it.each([
    ["a row changed by this page", async () => void (await ecrireEnregistrement(VAC, { id: "a", code_vaccin: "A2" }, "awa")), ["a:A2", "b:B1"]],
    ["a row deleted by this page", async () => void (await supprimerEnregistrements(VAC, ["b"], "awa")), ["a:A1"]],
    [
      "a row added outside the application and announced",
      async () => {
        await poserSansDexie(VAC, { id: "c", code_vaccin: "C1" });
        await annoncer(VAC);
      },
      ["a:A1", "b:B1", "c:C1"],
    ],
    [
      "a row changed by another page of the application",
      async () => {
        await poserSansDexie(VAC, { id: "a", code_vaccin: "A3" });
        await annoncer(VAC);
      },
      ["a:A3", "b:B1"],
    ],
    ["the database deleted", async () => void (await supprimerBase()), []],
  ])("gives the store as it is after %s", async (_cas, changer, attendu) => {
    await changer();
    expect(await codes()).toEqual(attendu);
  });

  it("does not keep rows read inside a transaction that is then undone", async () => {
    await expect(
      base().transaction("rw", base().module(VAC), async () => {
        await base().module(VAC).put({ ...(await lireLigne(VAC, "a"))!, code_vaccin: "annulé" });
        expect((await listerTable(VAC)).find((r) => r.id === "a")?.code_vaccin).toBe("annulé");
        throw new Error("abandon");
      }),
    ).rejects.toThrow("abandon");
    expect(await codes()).toEqual(["a:A1", "b:B1"]);
  });

  // write by this page, whether the whole store is read again (else only the written rows)
  it.each<[string, () => Promise<unknown>, boolean]>([
    ["a new row between two others", () => ecrireEnregistrement(VAC, { id: "ab", code_vaccin: "AB" }, "awa"), false],
    ["a row changed", () => ecrireEnregistrement(VAC, { id: "a", code_vaccin: "A2" }, "awa"), false],
    ["a row and an absent id deleted", () => supprimerEnregistrements(VAC, ["a", "zz"], "awa"), false],
    ["every row deleted by id", () => supprimerEnregistrements(VAC, ["a", "b"], "awa"), false],
    ["rows as given before, between and after the others", () => ecrireLignesTelles(VAC, [{ id: "0" }, { id: "aa" }, { id: "z" }] as never[]), false],
    ["rows changed by a query", () => base().module(VAC).where("id").equals("b").modify({ code_vaccin: "B9" }), false],
    ["a training row", () => ecrireEnregistrement(VAC, { id: "f", code_vaccin: "F" }, "awa", true), false],
    ["received deletion markers", () => appliquerMarqueurs([{ table: VAC, id: "b", deleted_at: "2026-11-18T09:30:00.000Z", deleted_by: "papa" }], "awa"), false],
    [
      "a write undone with its transaction",
      () =>
        base()
          .transaction("rw", base().module(VAC), async () => {
            await base().module(VAC).put({ ...(await lireLigne(VAC, "a"))!, code_vaccin: "annulé" });
            await base().module(VAC).delete("b");
            throw new Error("abandon");
          })
          .catch(() => undefined),
      false,
    ],
    ["the store cleared", () => base().module(VAC).clear(), true],
    ["a restore", () => restaurerTables({ [VAC]: [{ id: "r", code_vaccin: "R" }] }, "awa"), true],
  ])("after %s gives the store as a whole read does, in key order", async (_cas, ecrire, relectureEntiere) => {
    const toArray = vi.spyOn(Object.getPrototypeOf(base().module(VAC)), "toArray");
    try {
      await ecrire();
      expect(await listerTable(VAC)).toEqual(await lireSansDexie(VAC));
      expect(toArray).toHaveBeenCalledTimes(relectureEntiere ? 1 : 0);
      // and again without any read of the store
      toArray.mockClear();
      expect(await listerTable(VAC)).toEqual(await lireSansDexie(VAC));
      expect(toArray).not.toHaveBeenCalled();
    } finally {
      toArray.mockRestore();
    }
  });

  it("stays equal to the store over a long run of mixed writes, some of them during a read", async () => {
    let graine = 7;
    const hasard = (n: number) => {
      graine = (graine * 1103515245 + 12345) % 2147483648;
      return graine % n;
    };
    const id = () => `k${hasard(40)}`;
    for (let tour = 0; tour < 150; tour++) {
      const ecriture = (() => {
        switch (hasard(5)) {
          case 0:
            return ecrireEnregistrement(VAC, { id: id(), code_vaccin: `T${tour}` }, "awa");
          case 1:
            return supprimerEnregistrements(VAC, [id(), id()], "awa");
          case 2:
            return ecrireLignesTelles(VAC, [{ id: id(), code_vaccin: `L${tour}` }, { id: id(), code_vaccin: `M${tour}` }] as never[]);
          case 3:
            return base().module(VAC).where("id").startsWith("k1").modify({ code_vaccin: `Q${tour}` });
          default:
            return ecrireEnregistrement(VAC, { id: id(), code_vaccin: `F${tour}` }, "awa", true);
        }
      })();
      // a read that starts while the write is under way, or one after it
      if (hasard(3) === 0) await Promise.all([listerTable(VAC), ecriture]);
      else await ecriture;
      if (hasard(2) === 0) expect(await listerTable(VAC), `tour ${tour}`).toEqual(await lireSansDexie(VAC));
    }
    expect(await listerTable(VAC)).toEqual(await lireSansDexie(VAC));
  });

  it("hands out the kept copy at once only while it is current", async () => {
    expect(lireTableGardee(VAC)?.map((r) => r.id)).toEqual(["a", "b"]);
    await ecrireEnregistrement(VAC, { id: "c", code_vaccin: "C1" }, "awa");
    expect(lireTableGardee(VAC)).toBeNull();
    expect(lireTableGardee(BUD)).toBeNull();
    await listerTable(VAC);
    const gardee = lireTableGardee(VAC)!;
    expect(gardee.map((r) => r.id)).toEqual(["a", "b", "c"]);
    gardee.length = 0;
    expect(lireTableGardee(VAC)).toHaveLength(3);
    fermerBase();
    expect(lireTableGardee(VAC)).toBeNull();
  });

  it("hands out a fresh list each time", async () => {
    (await listerTable(VAC)).length = 0;
    expect(await codes()).toEqual(["a:A1", "b:B1"]);
  });
});
