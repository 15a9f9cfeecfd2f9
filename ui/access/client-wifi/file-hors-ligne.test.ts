// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { TABLES_MODULES } from "../../socle/registres/catalogue";
import type { Mutation } from "./api";
import { CLE_FILE_HORS_LIGNE, compterTables, construireMutation, lireFile, mettreEnFile, retirerDeFile, retirerFicheDeFile, superposer } from "./file-hors-ligne";

const VAC = "vaccinations_bebe";
const up = (op: string, id: string, extra: object = {}): Mutation => ({ op_uuid: op, type: "upsert", table: VAC, record: { id, ...extra } });
const del = (op: string, id: string): Mutation => ({ op_uuid: op, type: "delete", table: VAC, id });

beforeEach(() => localStorage.clear());

describe("overlay of the queue on the server's tables", () => {
  const serveur = { [VAC]: [{ id: "a", v: 1 }, { id: "b", v: 1 }], autre: [{ id: "x" }] };
  it.each<[string, Mutation[], string[]]>([
    ["nothing queued", [], ["a:1", "b:1"]],
    ["an upsert replaces its row in place", [up("1", "b", { v: 2 })], ["a:1", "b:2"]],
    ["an upsert of a new row goes first", [up("1", "n", { v: 1 })], ["n:1", "a:1", "b:1"]],
    ["a delete removes the row", [del("1", "a")], ["b:1"]],
    ["queue order matters: create, edit, delete", [up("1", "n", { v: 1 }), up("2", "n", { v: 2 }), del("3", "a")], ["n:2", "b:1"]],
    ["a delete then a re-creation", [del("1", "a"), up("2", "a", { v: 9 })], ["a:9", "b:1"]],
  ])("%s", (_n, file, attendu) => {
    const tables = superposer(serveur, file);
    expect(tables[VAC].map((l) => `${l.id}:${l.v}`)).toEqual(attendu);
    expect(Object.keys(tables)).toEqual([...TABLES_MODULES]);
    expect(serveur[VAC]).toHaveLength(2); // the server's copy is untouched
  });

  it("gives every module table, empty when missing or not a list, and counts without training rows", () => {
    const tables = superposer({ [VAC]: [{ id: "a" }, { id: "f", est_formation: true }, "pas un objet"], budget_depenses_bebe: "x" }, []);
    expect(tables.budget_depenses_bebe).toEqual([]);
    expect(tables[VAC]).toHaveLength(2);
    expect(compterTables(tables)).toEqual({ module1: 1, module2: 0, module3: 0, module4: 0, module5: 0 });
    expect(superposer(null, [up("1", "n")])[VAC]).toEqual([{ id: "n" }]);
  });
});

describe("offline queue", () => {
  it.each([["{pas du json"], ['{"a":1}'], ["null"]])("reads %s as an empty queue", (brut) => {
    localStorage.setItem(CLE_FILE_HORS_LIGNE, brut);
    expect(lireFile()).toEqual([]);
  });

  it("puts a change last, replacing a queued one with the same operation id", () => {
    mettreEnFile(up("1", "a"), "c1");
    mettreEnFile(up("2", "b"), "c1");
    mettreEnFile(up("1", "a", { v: 2 }), "c1");
    expect(lireFile().map((m) => m.op_uuid)).toEqual(["2", "1"]);
    expect(JSON.parse(localStorage.getItem(CLE_FILE_HORS_LIGNE)!)[1].record.v).toBe(2);
  });

  it("removes done operations from the queue as it stands, and a record's upserts", () => {
    for (const m of [up("1", "a"), del("2", "a"), up("3", "b"), up("4", "a")]) mettreEnFile(m, "c1");
    expect(retirerDeFile(new Set(["1", "3"]), "c1").map((m) => m.op_uuid)).toEqual(["2", "4"]);
    expect(retirerFicheDeFile(VAC, "a", "c1").map((m) => m.op_uuid)).toEqual(["2"]);
  });
});

describe("building a change", () => {
  it.each<[string, Parameters<typeof construireMutation>[0], string[], string]>([
    ["upsert of an edited record", { type: "upsert", table: VAC, record: { id: "r", op_uuid: "op-r" }, base_version: 3 }, ["op_uuid", "type", "table", "record", "base_version", "cree_le"], "op-r"],
    ["upsert of a new record", { type: "upsert", table: VAC, record: { id: "r" } }, ["op_uuid", "type", "table", "record", "cree_le"], "neuf"],
    ["delete", { type: "delete", table: VAC, id: "r", base_version: 3 }, ["op_uuid", "type", "table", "id", "cree_le"], "neuf"],
  ])("%s", (_n, demande, cles, op) => {
    const m = construireMutation(demande, () => "neuf", "2026-11-18T09:30:00.000Z");
    expect(Object.keys(m)).toEqual(cles);
    expect(m.op_uuid).toBe(op);
    expect(m.cree_le).toBe("2026-11-18T09:30:00.000Z");
  });
});
