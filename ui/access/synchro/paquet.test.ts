import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import {
  ecrireEnregistrement,
  ecrireMeta,
  lireLigne,
  lireMarqueurs,
  listerTable,
  supprimerBase,
  supprimerEnregistrements,
  type Enregistrement,
} from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import { derniersJournal, verifierJournal } from "../../socle/donnees/journal";
import type { DemandeEnregistrement } from "../../socle/commun/enregistrer-fichier";
import {
  MESSAGE_PAQUET_INVALIDE,
  construirePaquet,
  exporterPaquet,
  importerPaquet,
  lirePaquet,
  resoudreConflitLocal,
  textePaquet,
} from "./paquet";

// A switch that makes one table's raw write fail, to check that an import is all or nothing.
const panne = vi.hoisted(() => ({ table: "" }));
vi.mock("../../socle/donnees/db", async (original) => {
  const vrai = await original<typeof import("../../socle/donnees/db")>();
  return {
    ...vrai,
    ecrireLignesTelles: (table: string, lignes: readonly Enregistrement[]) => {
      if (panne.table === table && lignes.length > 0) return Promise.reject(new Error("Quota dépassé"));
      return vrai.ecrireLignesTelles(table, lignes);
    },
  };
});

const VAC = "vaccinations_bebe";
const BUD = "budget_depenses_bebe";
const T0 = Date.UTC(2026, 10, 18, 9, 30, 0);

async function journal() {
  return (await derniersJournal(100000)).reverse().map((e) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`);
}

async function etatBase() {
  const tables: { [t: string]: Enregistrement[] } = {};
  for (const m of CATALOGUE) tables[m.table] = await listerTable(m.table);
  return { tables, marqueurs: await lireMarqueurs(), journal: await journal() };
}

function paquet(tables: object, tombstones?: unknown[]): string {
  return JSON.stringify({ version_format: 1, appareil_emetteur: "NDR-00000000", genere_le: "x", tables, ...(tombstones ? { tombstones } : {}) });
}

beforeEach(async () => {
  await supprimerBase();
  let ms = T0;
  definirHorloge(() => (ms += 5));
  panne.table = "";
});
afterEach(() => definirHorloge());

describe("export", () => {
  it("writes every module table in catalogue order without training records, and the markers", async () => {
    await ecrireEnregistrement(VAC, { id: "v1", nom_vaccin: "BCG" }, "awa");
    await ecrireEnregistrement(VAC, { id: "f1", nom_vaccin: "Exercice" }, "awa", true);
    await ecrireEnregistrement(BUD, { id: "b1", est_exemple: true }, "awa");
    await ecrireEnregistrement(BUD, { id: "b2" }, "awa");
    await supprimerEnregistrements(BUD, ["b2"], "awa");

    const demandes: DemandeEnregistrement[] = [];
    const r = await exporterPaquet("NDR-1234ABCD", async (d) => {
      demandes.push(d);
      return { ok: true, message: "Fichier enregistré dans : C:\\x" };
    });
    expect(r).toEqual({ ok: true, message: "Paquet de synchronisation exporté (incluant 1 suppression(s)). Fichier enregistré dans : C:\\x" });
    expect(demandes).toHaveLength(1);
    const d = demandes[0];
    expect(d.nomFichier).toMatch(/^sync-ndr-\d+\.json$/);
    expect(d.typeMedia).toBe("application/json");
    expect(d.ouvrirApres).toBe(false);
    const texte = new TextDecoder().decode(Uint8Array.from(atob(d.contenuBase64), (c) => c.charCodeAt(0)));
    const p = JSON.parse(texte);
    expect(texte).toBe(JSON.stringify(p, null, 2));
    expect(Object.keys(p)).toEqual(["version_format", "appareil_emetteur", "genere_le", "tables", "tombstones"]);
    expect(p.version_format).toBe(1);
    expect(p.appareil_emetteur).toBe("NDR-1234ABCD");
    expect(d.nomFichier).toBe(`sync-ndr-${Date.parse(p.genere_le)}.json`);
    expect(Object.keys(p.tables)).toEqual(CATALOGUE.map((m) => m.table));
    expect(p.tables[VAC].map((r: Enregistrement) => r.id)).toEqual(["v1"]);
    expect(p.tables[BUD].map((r: Enregistrement) => r.id)).toEqual(["b1"]);
    expect(p.tombstones).toEqual([{ table: BUD, id: "b2", deleted_at: expect.any(String), deleted_by: "awa" }]);
  });

  it("reports only the saver's message when saving failed", async () => {
    const r = await exporterPaquet("NDR-1", async () => ({ ok: false, message: "Échec d'enregistrement Windows : disque plein" }));
    expect(r).toEqual({ ok: false, message: "Échec d'enregistrement Windows : disque plein" });
  });
});

describe("import", () => {
  it("into the PC that exported it changes nothing", async () => {
    await ecrireEnregistrement(VAC, { id: "v1", nom_vaccin: "BCG" }, "awa");
    await ecrireEnregistrement(BUD, { id: "b1" }, "awa");
    const texte = textePaquet(await construirePaquet("NDR-1"));
    const avant = await etatBase();
    const r = await importerPaquet(texte, "awa");
    expect(r).toMatchObject({ ok: true, ajoutes: 0, remplaces: 0, supprimes: 0, conflits: [] });
    expect(r.message).toBe("Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.");
    expect(await etatBase()).toEqual(avant);
  });

  it("deletes by markers, adds, replaces and collects conflicts, rows stored as found", async () => {
    await ecrireEnregistrement(VAC, { id: "egal", nom_vaccin: "A" }, "awa"); // v1
    await ecrireEnregistrement(VAC, { id: "conflit", nom_vaccin: "Ici" }, "awa"); // v1
    await ecrireEnregistrement(VAC, { id: "ancien", nom_vaccin: "Vieux" }, "awa"); // v1
    await ecrireEnregistrement(BUD, { id: "a-supprimer" }, "awa");
    const egal = (await lireLigne(VAC, "egal"))!;
    const venu = { id: "neuf", nom_vaccin: "Penta", version_enregistrement: 7, op_uuid: "op-l", cree_le: "c", modifie_le: "m", est_formation: false };
    const texte = paquet(
      {
        [VAC]: [
          { ...egal, op_uuid: "autre", modifie_le: "2030-01-01T00:00:00.000Z" },
          { id: "conflit", nom_vaccin: "Là-bas", version_enregistrement: 1 },
          { id: "ancien", nom_vaccin: "Récent", version_enregistrement: 2, op_uuid: "op-r" },
          venu,
        ],
        table_inconnue: "ignorée",
      },
      [
        { table: BUD, id: "a-supprimer", deleted_at: "2026-11-01T00:00:00.000Z", deleted_by: "bob" },
        { table: VAC, id: "absent", deleted_at: "2026-11-01T00:00:00.000Z", deleted_by: "bob" },
      ],
    );
    const r = await importerPaquet(texte, "awa");
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    expect(r.message).toBe("Synchronisation : 1 ajouté(s), 1 mis à jour, 1 supprimé(s), 1 conflit(s) à arbitrer.");
    expect(r.conflits).toEqual([
      { table: VAC, id: "conflit", local: await lireLigne(VAC, "conflit"), distant: { id: "conflit", nom_vaccin: "Là-bas", version_enregistrement: 1 }, source: "paquet" },
    ]);
    expect(await lireLigne(VAC, "neuf")).toEqual(venu);
    expect(await lireLigne(VAC, "ancien")).toEqual({ id: "ancien", nom_vaccin: "Récent", version_enregistrement: 2, op_uuid: "op-r" });
    expect((await lireLigne(VAC, "egal"))!.op_uuid).toBe(egal.op_uuid);
    expect(await lireLigne(BUD, "a-supprimer")).toBeUndefined();
    expect((await lireMarqueurs()).map((m) => `${m.table}|${m.id}|${m.deleted_by}`)).toEqual([
      `${BUD}|a-supprimer|bob`,
      `${VAC}|absent|bob`,
    ]);
    const j = await journal();
    expect(j.slice(4)).toEqual(["awa SYNC_TOMBSTONES sync_locale nb=1"]);
    expect((await verifierJournal()).intact).toBe(true);
  });

  it("merges markers naming unknown records without a journal entry", async () => {
    const r = await importerPaquet(paquet({}, [{ table: VAC, id: "x", deleted_at: "t", deleted_by: "bob" }]), "");
    expect(r).toMatchObject({ ok: true, supprimes: 0 });
    expect(await lireMarqueurs()).toHaveLength(1);
    expect(await journal()).toEqual([]);
  });

  it("brings back a record deleted here that the package still holds", async () => {
    await ecrireEnregistrement(VAC, { id: "v1" }, "awa");
    const texte = textePaquet(await construirePaquet("NDR-1"));
    await supprimerEnregistrements(VAC, ["v1"], "awa");
    const r = await importerPaquet(texte, "awa");
    expect(r).toMatchObject({ ok: true, ajoutes: 1 });
    expect(await lireLigne(VAC, "v1")).toBeDefined();
  });

  const endommages: Array<[string, string]> = [
    ["not JSON", "{pas du json"],
    ["cut short", paquet({ [VAC]: [{ id: "n1" }] }).slice(0, -20)],
    ["a list", "[]"],
    ["no tables", JSON.stringify({ tombstones: [] })],
    ["tables is a list", JSON.stringify({ tables: [] })],
    ["a module table that is not a list", paquet({ [VAC]: [{ id: "n1" }], [BUD]: { id: "b" } })],
    ["a record without id", paquet({ [VAC]: [{ id: "n1" }, { nom_vaccin: "sans id" }] })],
    ["a record that is not an object", paquet({ [VAC]: [{ id: "n1" }, "texte"] })],
    ["markers not a list", paquet({ [VAC]: [{ id: "n1" }] }).replace(/}$/, ',"tombstones":{"table":"x"}}')],
    ["a marker that is not an object", paquet({ [VAC]: [{ id: "n1" }] }, [{ table: BUD, id: "b1" }, 5])],
  ];
  it.each(endommages)("a damaged package (%s) writes nothing", async (_n, texte) => {
    await ecrireEnregistrement(BUD, { id: "b1" }, "awa");
    await ecrireMeta("tombstones_sync", [{ table: VAC, id: "old", deleted_at: "t", deleted_by: "x" }]);
    const avant = await etatBase();
    expect(await importerPaquet(texte, "awa")).toEqual({ ok: false, message: MESSAGE_PAQUET_INVALIDE });
    expect(await etatBase()).toEqual(avant);
  });

  it("a write failing halfway undoes the markers, the earlier tables and the journal entry", async () => {
    await ecrireEnregistrement(BUD, { id: "b1" }, "awa");
    const avant = await etatBase();
    panne.table = BUD;
    const texte = paquet({ [VAC]: [{ id: "n1", version_enregistrement: 1 }], [BUD]: [{ id: "n2" }] }, [{ table: BUD, id: "b1", deleted_at: "t", deleted_by: "bob" }]);
    expect(await importerPaquet(texte, "awa")).toEqual({ ok: false, message: MESSAGE_PAQUET_INVALIDE });
    expect(await etatBase()).toEqual(avant);
    panne.table = "";
    expect(await importerPaquet(texte, "awa")).toMatchObject({ ok: true, ajoutes: 2, supprimes: 1 });
  });

  it("accepts a package whose markers are absent and leaves missing tables alone", () => {
    expect(lirePaquet(JSON.stringify({ tables: { [VAC]: [] } }))).toEqual({ tables: { [VAC]: [] }, tombstones: [] });
  });
});

describe("settling a package conflict", () => {
  it("stores the chosen side above both versions, journals it, and the same package then no longer conflicts", async () => {
    await ecrireEnregistrement(VAC, { id: "r1234567890abc", nom_vaccin: "Ici" }, "awa");
    await ecrireEnregistrement(VAC, { id: "r1234567890abc", nom_vaccin: "Ici 2" }, "awa"); // v2
    const texte = paquet({ [VAC]: [{ id: "r1234567890abc", nom_vaccin: "Là-bas", version_enregistrement: 2, op_uuid: "op-d" }] });
    const r = await importerPaquet(texte, "awa");
    if (!r.ok) throw new Error(r.message);
    expect(r.conflits).toHaveLength(1);

    const message = await resoudreConflitLocal(r.conflits[0], "distant", "awa");
    expect(message).toBe("Conflit résolu sur r123456789 (version distante appliquée).");
    const stocke = (await lireLigne(VAC, "r1234567890abc"))!;
    expect(stocke).toMatchObject({ nom_vaccin: "Là-bas", version_enregistrement: 3 });
    expect(stocke.op_uuid).not.toBe("op-d");
    expect((await journal()).at(-1)).toBe(`awa CONFLIT_RESOLU_DISTANT ${VAC}:r1234567890abc version=3`);

    expect(await importerPaquet(texte, "awa")).toMatchObject({ ok: true, conflits: [], remplaces: 0 });
    expect(await resoudreConflitLocal(r.conflits[0], "local", "")).toBe("Conflit résolu sur r123456789 (version locale conservée).");
    expect((await journal()).at(-1)).toBe(`proprietaire CONFLIT_RESOLU_LOCAL ${VAC}:r1234567890abc version=3`);
  });
});
