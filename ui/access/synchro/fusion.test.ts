import { describe, expect, it } from "vitest";
import { ficheResolue, lignesComparaison, regleFusion, valeurAffichee, type Conflit, type Fiche } from "./fusion";

const VAC = "vaccinations_bebe";

function fiche(id: string, version: number | undefined, champs: Fiche = {}, technique: Fiche = {}): Fiche {
  const f: Fiche = { id, op_uuid: `op-${id}`, cree_le: "2026-01-01T00:00:00.000Z", modifie_le: "2026-01-02T00:00:00.000Z", ...champs, ...technique };
  if (version !== undefined) f.version_enregistrement = version;
  return f;
}

describe("merge rule", () => {
  // name, local record (or null), incoming record, expected outcome
  const cas: Array<[string, Fiche | null, Fiche, "ajout" | "remplacement" | "conflit" | "rien"]> = [
    ["unknown here → added", null, fiche("a", 1, { nom_vaccin: "BCG" }), "ajout"],
    ["higher version → replaced, even when both changed", fiche("a", 2, { nom_vaccin: "BCG local" }), fiche("a", 3, { nom_vaccin: "BCG" }), "remplacement"],
    ["lower version → nothing", fiche("a", 4, { nom_vaccin: "X" }), fiche("a", 3, { nom_vaccin: "Y" }), "rien"],
    ["same version, a field differs → conflict", fiche("a", 2, { nom_vaccin: "X" }), fiche("a", 2, { nom_vaccin: "Y" }), "conflit"],
    ["same version, a field only one side has → conflict", fiche("a", 2), fiche("a", 2, { observations: "note" }), "conflit"],
    ["same version, only modifie_le and op_uuid differ → nothing", fiche("a", 2, { nom_vaccin: "X" }), fiche("a", 2, { nom_vaccin: "X" }, { op_uuid: "autre", modifie_le: "2027-01-01T00:00:00.000Z" }), "rien"],
    ["same version, only cree_le differs → nothing", fiche("a", 2, { nom_vaccin: "X" }), fiche("a", 2, { nom_vaccin: "X" }, { cree_le: "2020-01-01T00:00:00.000Z" }), "rien"],
    ["same version, only est_exemple differs → nothing", fiche("a", 2, { nom_vaccin: "X" }, { est_exemple: true }), fiche("a", 2, { nom_vaccin: "X" }, { est_exemple: false }), "rien"],
    ["same fields in another key order → nothing", { id: "a", version_enregistrement: 2, nom_vaccin: "X", dose: "1" }, { dose: "1", nom_vaccin: "X", version_enregistrement: 2, id: "a" }, "rien"],
    ["versions as numeric texts compare as numbers", fiche("a", undefined, { nom_vaccin: "X" }, { version_enregistrement: "9" }), fiche("a", 10, { nom_vaccin: "Y" }), "remplacement"],
    ["both without version count as equal → conflict", fiche("a", undefined, { nom_vaccin: "X" }), fiche("a", undefined, { nom_vaccin: "Y" }), "conflit"],
    ["incoming without version is never higher → nothing", fiche("a", 1, { nom_vaccin: "X" }), fiche("a", undefined, { nom_vaccin: "Y" }), "rien"],
    ["local without version is never lower → nothing", fiche("a", undefined, { nom_vaccin: "X" }), fiche("a", 5, { nom_vaccin: "Y" }), "rien"],
  ];
  it.each(cas)("%s", (_n, local, entrant, attendu) => {
    const r = regleFusion(local ? [local] : [], [entrant], VAC);
    const issue = r.ajouts.length ? "ajout" : r.remplacements.length ? "remplacement" : r.conflits.length ? "conflit" : "rien";
    expect(issue).toBe(attendu);
    expect(r.ajouts.length + r.remplacements.length + r.conflits.length).toBe(attendu === "rien" ? 0 : 1);
    if (attendu === "conflit") expect(r.conflits[0]).toEqual({ table: VAC, id: "a", local, distant: entrant, source: "paquet" });
    if (attendu === "ajout") expect(r.ajouts[0]).toBe(entrant);
  });

  it("keeps package order in each list and matches by id only", () => {
    const locaux = [fiche("b", 1, { nom_vaccin: "B" }), fiche("c", 1, { nom_vaccin: "C" })];
    const entrants = [fiche("z", 1), fiche("c", 2), fiche("a", 1), fiche("b", 2)];
    const r = regleFusion(locaux, entrants, VAC);
    expect(r.ajouts.map((f) => f.id)).toEqual(["z", "a"]);
    expect(r.remplacements.map((f) => f.id)).toEqual(["c", "b"]);
  });
});

describe("comparison rows", () => {
  it("lists local keys in order, then remote-only keys, without bookkeeping keys, with field labels", () => {
    const local = { id: "r1", nom_vaccin: "BCG", op_uuid: "x", zzz: 1, version_enregistrement: 2, est_formation: false };
    const distant = { cree_le: "t", zzz: "1", nom_vaccin: "Penta", remarque: null, cle_inconnue: { a: 1 } };
    const lignes = lignesComparaison(VAC, local, distant);
    expect(lignes.map((l) => [l.libelle, l.local, l.distant, l.differe])).toEqual([
      ["Vaccin (Calendrier PEV)", "BCG", "Penta", true],
      ["zzz", "1", "1", false],
      ["remarque", "—", "—", false],
      ["cle_inconnue", "—", '{"a":1}', true],
    ]);
  });

  it("falls back to the keys themselves for a table outside the catalogue", () => {
    expect(lignesComparaison("autre", { nom_vaccin: "a" }, { nom_vaccin: "b" })[0].libelle).toBe("nom_vaccin");
  });

  it.each<[unknown, string]>([[undefined, "—"], [null, "—"], ["", ""], [0, "0"], [false, "false"], [[1, 2], "[1,2]"]])(
    "shows %j as %j",
    (v, texte) => expect(valeurAffichee(v)).toBe(texte),
  );
});

describe("settled record", () => {
  it.each<[string, number | undefined, number | undefined, "local" | "distant", number]>([
    ["both 3, keep local", 3, 3, "local", 4],
    ["local 2, remote 5, take remote", 2, 5, "distant", 6],
    ["missing versions count as 1", undefined, undefined, "local", 2],
  ])("%s → version %i", (_n, vl, vd, choix, version) => {
    const conflit: Conflit = {
      table: VAC, id: "r1", source: "paquet",
      local: fiche("r1", vl, { nom_vaccin: "Local" }),
      distant: fiche("r1", vd, { nom_vaccin: "Distant" }),
    };
    const f = ficheResolue(conflit, choix, "op-neuf", "2026-11-18T10:00:00.000Z");
    expect(f).toMatchObject({
      id: "r1", version_enregistrement: version, op_uuid: "op-neuf", modifie_le: "2026-11-18T10:00:00.000Z",
      nom_vaccin: choix === "local" ? "Local" : "Distant", cree_le: "2026-01-01T00:00:00.000Z",
    });
  });
});
