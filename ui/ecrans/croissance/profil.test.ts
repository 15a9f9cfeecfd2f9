import { afterEach, describe, expect, it } from "vitest";
import { lireStructure, supprimerBase } from "../../socle/donnees/db";
import { derniersJournal, verifierJournal } from "../../socle/donnees/journal";
import { structureParDefaut } from "../../socle/registres/structure";
import {
  MESSAGE_NAISSANCE_FUTURE,
  appliquerProfil,
  enregistrerProfil,
  ligneProfil,
  profilBebe,
  saisieDeStructure,
  verifierProfil,
} from "./profil";

afterEach(async () => {
  await supprimerBase();
});

describe("baby profile", () => {
  it.each([
    ["an empty form", { prenom: "", naissance: "", sexe: "" as const }, {}],
    ["a full profile", { prenom: "Léa", naissance: "12/05/2026", sexe: "F" as const }, {}],
    ["a birth today", { prenom: "", naissance: "13/12/2026", sexe: "M" as const }, {}],
    ["a birth tomorrow", { prenom: "", naissance: "14/12/2026", sexe: "M" as const }, { naissance: MESSAGE_NAISSANCE_FUTURE }],
    ["an impossible date", { prenom: "", naissance: "30/02/2026", sexe: "" as const }, { naissance: "La date 30/02/2026 n'existe pas dans le calendrier." }],
    ["a half-typed date", { prenom: "", naissance: "12/05", sexe: "" as const }, { naissance: "Format attendu : JJ/MM/AAAA (ex. 20/11/2026)." }],
  ])("checks %s", (_nom, saisie, erreurs) => {
    expect(verifierProfil(saisie, "13/12/2026")).toEqual(erreurs);
  });

  it("sets the three keys over the identity and removes those left empty", () => {
    const base = { ...structureParDefaut(), nomOrganisme: "Famille Ngoma", bebePrenom: "Ancien", bebeSexe: "M" as const };
    const s = appliquerProfil(base, { prenom: "  Léa ", naissance: "12/05/2026", sexe: "F" });
    expect(s).toEqual({ ...structureParDefaut(), nomOrganisme: "Famille Ngoma", bebePrenom: "Léa", bebeNaissance: "12/05/2026", bebeSexe: "F" });
    const vide = appliquerProfil(s, { prenom: "", naissance: "", sexe: "" });
    expect(vide).toEqual({ ...structureParDefaut(), nomOrganisme: "Famille Ngoma" });
    expect(saisieDeStructure(s)).toEqual({ prenom: "Léa", naissance: "12/05/2026", sexe: "F" });
  });

  it("needs the date of birth and the sex for the charts", () => {
    const s = { ...structureParDefaut(), bebeNaissance: "12/05/2026", bebeSexe: "F" as const };
    expect(profilBebe(s)).toEqual({ prenom: "", naissance: "12/05/2026", sexe: "F" });
    expect(profilBebe({ ...s, bebeSexe: undefined })).toBeNull();
    expect(profilBebe({ ...s, bebeNaissance: undefined })).toBeNull();
  });

  it("stores the profile in the identity and journals MAJ_PARAMETRES, like the settings", async () => {
    const nouvelle = appliquerProfil({ ...structureParDefaut(), nomOrganisme: "Famille Ngoma" }, { prenom: "Léa", naissance: "12/05/2026", sexe: "F" });
    await enregistrerProfil(nouvelle, "awa");
    const relue = await lireStructure();
    expect(relue).toMatchObject({ nomOrganisme: "Famille Ngoma", bebePrenom: "Léa", bebeNaissance: "12/05/2026", bebeSexe: "F" });
    const [entree] = await derniersJournal(1);
    expect(entree).toMatchObject({ utilisateur: "awa", action: "MAJ_PARAMETRES", cible: "structure", details: "Famille Ngoma" });
    expect(await verifierJournal()).toEqual({ intact: true, total: 1 });
  });

  it("refuses a date of birth in the future and writes nothing", async () => {
    const nouvelle = { ...structureParDefaut(), bebeNaissance: "01/01/2099" };
    await expect(enregistrerProfil(nouvelle, "awa")).rejects.toThrow(MESSAGE_NAISSANCE_FUTURE);
    expect((await lireStructure()).bebeNaissance).toBeUndefined();
    expect(await derniersJournal(1)).toEqual([]);
  });

  it.each([
    [{ bebePrenom: "Léa", bebeNaissance: "12/05/2026" }, "13/12/2026", "Léa · 7 mois"],
    [{ bebePrenom: "Léa", bebeNaissance: "12/05/2026" }, "11/06/2026", "Léa · 0 mois"],
    [{ bebePrenom: "Noé", bebeNaissance: "31/01/2024" }, "29/02/2024", "Noé · 1 mois"],
    [{ bebePrenom: "Noé", bebeNaissance: "31/01/2024" }, "31/01/2026", "Noé · 24 mois"],
    [{ bebePrenom: "Léa" }, "13/12/2026", null],
    [{ bebeNaissance: "12/05/2026" }, "13/12/2026", null],
    [{ bebePrenom: "Léa", bebeNaissance: "12/05/2027" }, "13/12/2026", null],
  ])("writes the home line of %o on %s", (profil, jour, attendu) => {
    expect(ligneProfil({ ...structureParDefaut(), ...profil }, jour)).toBe(attendu);
  });
});
