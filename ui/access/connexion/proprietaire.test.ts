import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { base, listerComptes, lireParametre, supprimerBase } from "../../socle/donnees/db";
import { hacherSecret } from "../../socle/commun/secret";
import { structureParDefaut } from "../../socle/registres/structure";
import { creerProprietaire } from "./proprietaire";

const structure = { ...structureParDefaut(), nomOrganisme: "Famille Mabiala", signataireNom: "" };

beforeEach(async () => {
  await supprimerBase();
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe("creerProprietaire", () => {
  it("stores the owner with a salted PIN hash, the identity and the INITIALISATION entry", async () => {
    const c = await creerProprietaire("Maman", "246810", structure);
    const [stocke] = await listerComptes();
    expect(stocke).toMatchObject({ id: c.id, identifiant: "Maman", nom_affiche: "Maman", nom_complet: "Maman", role: "proprietaire", actif: true });
    expect(stocke.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(stocke.pin_hash_hex).toBe(await hacherSecret("246810", stocke.sel_hex));
    expect(JSON.stringify(stocke)).not.toContain("246810");
    expect(await lireParametre("structure")).toEqual(structure);
    const journal = await base().journal.toArray();
    expect(journal.map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([["Maman", "INITIALISATION", "appareil_maitre", "Famille Mabiala"]]);
  });

  it("leaves nothing behind when a write fails, so that a second attempt makes one owner only", async () => {
    vi.spyOn(base().journal, "add").mockRejectedValueOnce(new Error("disque plein"));
    await expect(creerProprietaire("Maman", "246810", structure)).rejects.toThrow("disque plein");
    expect(await listerComptes()).toEqual([]);
    expect(await lireParametre("structure")).toBeUndefined();

    await creerProprietaire("Maman", "246810", structure);
    expect(await listerComptes()).toHaveLength(1);
  });
});
