import { describe, expect, it } from "vitest";
import { PAYS, fusionnerStructure, paysParCode, structureParDefaut } from "./structure";

describe("structure", () => {
  it("has the defaults", () => {
    expect(structureParDefaut()).toEqual({
      nomOrganisme: "Mon Entreprise",
      niveaux: [],
      paysCode: "CG",
      devise: "FCFA",
      mentionsDroite: "République du Congo\nDevise : FCFA (XAF)",
      villeSignature: "Brazzaville",
      signataireTitre: "",
      signataireNom: "",
      signataireFonction: "Le Responsable",
      afficherLogo: false,
      apposerSignature: false,
      apposerCachet: false,
    });
  });

  it.each([
    ["nothing stored", undefined, {}],
    ["a list", [1, 2], {}],
    ["some keys", { nomOrganisme: "Famille Ngoma", afficherLogo: true }, { nomOrganisme: "Famille Ngoma", afficherLogo: true, devise: "FCFA" }],
    ["wrong types", { nomOrganisme: 12, afficherLogo: "oui", niveaux: "Ligne 1\nLigne 2" }, { nomOrganisme: "Mon Entreprise", afficherLogo: false, niveaux: ["Ligne 1", "Ligne 2"] }],
    ["images", { logoDataUrl: "data:image/png;base64,AAAA", cachetDataUrl: "javascript:alert(1)" }, { logoDataUrl: "data:image/png;base64,AAAA" }],
  ])("merges %s over the defaults", (_nom, stockee, attendu) => {
    const s = fusionnerStructure(stockee);
    expect(s).toMatchObject({ ...structureParDefaut(), ...attendu });
    expect(s.cachetDataUrl).toBeUndefined();
  });

  it.each([
    ["a full profile", { bebePrenom: "Léa", bebeNaissance: "29/02/2024", bebeSexe: "F" }, { bebePrenom: "Léa", bebeNaissance: "29/02/2024", bebeSexe: "F" }],
    ["a trimmed name", { bebePrenom: "  Noé ", bebeSexe: "M" }, { bebePrenom: "Noé", bebeSexe: "M" }],
    ["a blank name", { bebePrenom: "   " }, {}],
    ["a name of the wrong type", { bebePrenom: 7 }, {}],
    ["an impossible date", { bebeNaissance: "29/02/2025" }, {}],
    ["an ISO date", { bebeNaissance: "2026-05-12" }, {}],
    ["a date with spaces", { bebeNaissance: " 12/05/2026" }, {}],
    ["a sex in lower case", { bebeSexe: "f" }, {}],
    ["a sex spelled out", { bebeSexe: "Fille" }, {}],
  ])("keeps the baby's profile keys only when valid: %s", (_nom, stockee, attendu) => {
    const s = fusionnerStructure({ nomOrganisme: "Famille Ngoma", ...stockee });
    expect(s.nomOrganisme).toBe("Famille Ngoma");
    const profil = { bebePrenom: s.bebePrenom, bebeNaissance: s.bebeNaissance, bebeSexe: s.bebeSexe };
    expect(profil).toEqual({ bebePrenom: undefined, bebeNaissance: undefined, bebeSexe: undefined, ...attendu });
  });

  it("does not share the default list between results", () => {
    fusionnerStructure(undefined).niveaux.push("x");
    expect(structureParDefaut().niveaux).toEqual([]);
  });
});

describe("countries", () => {
  it("finds a country by code and falls back on the third row", () => {
    expect(PAYS.map((p) => p.code)).toEqual(["CM", "CF", "CG", "GA", "TD", "BJ", "BF", "CI", "ML", "NE", "SN", "TG", "CD"]);
    expect(paysParCode("SN")).toEqual({ nom: "Sénégal", code: "SN", indicatif: "+221", devise: "XOF", deviseAffichee: "FCFA" });
    expect(paysParCode("CD").deviseAffichee).toBe("CDF");
    for (const inconnu of ["FR", "", undefined, "cg"]) expect(paysParCode(inconnu).nom).toBe("République du Congo");
  });
});
