import { beforeEach, describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { base, ecrireEnregistrement, listerTable, supprimerBase } from "../../socle/donnees/db";
import { construireCsv, enregistrementsDepuisCsv } from "./csv";
import { ecrireLot, type ContexteDonnees } from "./ecriture";

const module5 = CATALOGUE[4];
const ctx: ContexteDonnees = { module: module5, utilisateur: "awa", modeFormation: false };

async function etat() {
  const db = base();
  return { lignes: await db.module(module5.table).toArray(), gardees: await listerTable(module5.table), journal: await db.journal.toArray(), meta: await db.meta.toArray() };
}

beforeEach(async () => {
  await supprimerBase();
  await ecrireEnregistrement(module5.table, { id: "b-ancien", libelle_operation: "Couches", montant: 4500 }, "awa");
});

describe("writing a CSV file's records", () => {
  it("writes every record of the file with its own journal entry", async () => {
    const texte = construireCsv(module5, [
      { libelle_operation: "=1+1", montant: -250 },
      { libelle_operation: "Lait", montant: 3000 },
    ]);
    const analyse = enregistrementsDepuisCsv(module5, texte);
    if (!analyse.ok) throw new Error(analyse.message);
    expect(await ecrireLot(ctx, analyse.enregistrements)).toBe(2);
    const lignes = await listerTable(module5.table);
    expect(lignes.map((l) => [l.libelle_operation, l.montant]).sort()).toEqual([["=1+1", -250], ["Couches", 4500], ["Lait", 3000]]);
    expect((await base().journal.toArray()).filter((j) => j.action === "CREATION")).toHaveLength(3);
  });

  it("writes nothing of the file when a record fails midway, so a second try does not double it", async () => {
    const avant = await etat();
    const lot: Valeurs[] = [
      { libelle_operation: "Premier", montant: 1 },
      { libelle_operation: "Second", montant: 2 },
      { libelle_operation: "Illisible", montant: 3, reference_suivi: (() => "pas une valeur stockable") as unknown as string },
      { libelle_operation: "Quatrième", montant: 4 },
    ];
    await expect(ecrireLot(ctx, lot)).rejects.toThrow();
    expect(await etat()).toEqual(avant);

    expect(await ecrireLot(ctx, [lot[0], lot[1], lot[3]])).toBe(3);
    expect((await listerTable(module5.table)).map((l) => l.libelle_operation).sort()).toEqual(["Couches", "Premier", "Quatrième", "Second"]);
  });
});
