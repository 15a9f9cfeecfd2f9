import { describe, expect, it } from "vitest";
import { estampiller, identifiantsEcriture, versionSuivante } from "./estampille";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const MAINTENANT = "2026-11-18T09:30:00.000Z";

describe("record stamp", () => {
  it.each<[string, { id?: unknown; op_uuid?: unknown }, string | RegExp, string | RegExp]>([
    ["both given", { id: "r1", op_uuid: "op-1" }, "r1", "op-1"],
    ["a numeric id, as text", { id: 42, op_uuid: "op-2" }, "42", "op-2"],
    ["none given", {}, UUID, UUID],
    ["empty texts", { id: "", op_uuid: "" }, UUID, UUID],
    ["null values", { id: null, op_uuid: null }, UUID, UUID],
  ])("ids of a write: %s", (_cas, valeurs, id, op) => {
    const r = identifiantsEcriture(valeurs);
    if (typeof id === "string") expect(r.id).toBe(id);
    else expect(r.id).toMatch(id);
    if (typeof op === "string") expect(r.op_uuid).toBe(op);
    else expect(r.op_uuid).toMatch(op);
  });

  it("gives each missing id its own UUID", () => {
    const r = identifiantsEcriture({});
    expect(r.id).not.toBe(r.op_uuid);
  });

  it.each<[unknown, number]>([
    [undefined, 1],
    [null, 1],
    ["", 1],
    [0, 1],
    [-3, 1],
    [Number.NaN, 1],
    ["abc", 1],
    [1, 2],
    [3, 4],
    ["3", 4],
    [2.7, 3],
  ])("the version after %s is %s", (depart, attendue) => {
    expect(versionSuivante(depart)).toBe(attendue);
  });

  it.each<[string, { version?: unknown; creeLe?: unknown }, number, string]>([
    ["a new row", {}, 1, MAINTENANT],
    ["an edit keeps its creation time", { version: 2, creeLe: "2026-01-02T03:04:05.006Z" }, 3, "2026-01-02T03:04:05.006Z"],
    ["an empty creation time is now", { version: 2, creeLe: "" }, 3, MAINTENANT],
    ["a creation time that is no text is now", { version: 2, creeLe: 123 }, 3, MAINTENANT],
  ])("stamps %s", (_cas, depart, version, creeLe) => {
    expect(estampiller({ id: "r1", op_uuid: "op-1" }, depart, MAINTENANT)).toEqual({
      id: "r1",
      op_uuid: "op-1",
      version_enregistrement: version,
      cree_le: creeLe,
      modifie_le: MAINTENANT,
    });
  });
});
