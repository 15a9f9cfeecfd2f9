import { describe, expect, it, vi } from "vitest";
import { brouillon, erreurAssistant, libellePays, reprendreBrouillon, structureAssistant, champsInitiaux } from "./assistant";
import { choixComptes, etatPin, verifierConnexion } from "./connexion";
import { activite, changementVisibilite, controlePeriodique, nouvelleVeille } from "./veille";
import type { Account } from "../../socle/donnees/db";
import { filtrerPin } from "../../socle/commun/formats";

describe("wizard draft", () => {
  it.each<[string, string | null, Partial<ReturnType<typeof champsInitiaux>>]>([
    ["no draft", null, { etape: 1, identifiant: "proprietaire", signataireFonction: "Le Directeur", paysCode: "CG" }],
    ["unreadable", "{pas du json", { etape: 1, identifiant: "proprietaire" }],
    ["a list is not a draft", "[1,2]", { etape: 1 }],
    ["resumes step 2 and texts", '{"etape":2,"identifiant":"Maman","nomOrganisme":"Famille K","paysCode":"SN"}', { etape: 2, identifiant: "Maman", nomOrganisme: "Famille K", paysCode: "SN" }],
    ["wrong types ignored", '{"etape":"2","identifiant":5,"villeSignature":"Dakar"}', { etape: 1, identifiant: "proprietaire", villeSignature: "Dakar" }],
    ["a stored PIN is never taken", '{"etape":2,"pin":"123456"}', { etape: 2, pin: "" }],
    ["a country outside the table becomes the third row", '{"paysCode":"FR","villeSignature":"Douala"}', { paysCode: "CG", villeSignature: "Douala" }],
  ])("%s", (_n, texte, attendu) => {
    expect(reprendreBrouillon(texte)).toMatchObject(attendu);
  });

  it("never writes the PIN", () => {
    const c = { ...champsInitiaux(), pin: "246810", etape: 2 as const };
    const texte = brouillon(c);
    expect(texte).not.toContain("246810");
    expect(Object.keys(JSON.parse(texte)).sort()).toEqual(
      ["etape", "identifiant", "nomOrganisme", "paysCode", "signataireFonction", "signataireNom", "villeSignature"],
    );
  });
});

describe("wizard submit", () => {
  it.each<[string, string, string, string | null]>([
    ["empty identifier", "   ", "123456", "L'identifiant Propriétaire est obligatoire."],
    ["identifier checked before PIN", "", "12", "L'identifiant Propriétaire est obligatoire."],
    ["short PIN", "proprietaire", "12345", "Le code PIN doit comporter exactement 6 chiffres."],
    ["valid", " proprietaire ", "000000", null],
  ])("%s", (_n, identifiant, pin, erreur) => {
    expect(erreurAssistant({ ...champsInitiaux(), identifiant, pin })).toBe(erreur);
  });

  it.each<[string, string, string]>([
    ["12a34-5678", "123456", "digits only, six at most"],
    ["abc", "", "nothing numeric"],
  ])("filtrerPin(%s) = %s (%s)", (saisie, attendu) => {
    expect(filtrerPin(saisie)).toBe(attendu);
  });

  it("builds the identity with trimmed values and defaults", () => {
    const s = structureAssistant({ ...champsInitiaux(), nomOrganisme: "  ", villeSignature: " ", signataireNom: " Awa ", signataireFonction: "", paysCode: "CD" });
    expect(s).toEqual({
      nomOrganisme: "Mon Entreprise", niveaux: [], paysCode: "CD", devise: "CDF",
      mentionsDroite: "République démocratique du Congo\nDevise : CDF (CDF)", villeSignature: "Brazzaville",
      signataireTitre: "", signataireNom: "Awa", signataireFonction: "Le Responsable",
      afficherLogo: false, apposerSignature: false, apposerCachet: false,
    });
    expect(Object.keys(s)[0]).toBe("nomOrganisme");
    expect(structureAssistant({ ...champsInitiaux(), paysCode: "ZZ" }).mentionsDroite).toBe("République du Congo\nDevise : FCFA (XAF)");
    expect(libellePays("CM")).toBe("Cameroun (+237 — FCFA)");
  });
});

function compte(identifiant: string, actif: boolean, pin_hash_hex = "h:111111"): Account {
  return { id: `id-${identifiant}`, identifiant, nom_affiche: identifiant, nom_complet: identifiant, role: "proprietaire", sel_hex: "00", pin_hash_hex, actif, cree_le: "" };
}

describe("lock screen checks", () => {
  const comptes = [compte("proprietaire", true), compte("ancien", false), compte("awa", true, "h:222222")];
  it.each<[string, string, string, string | null, boolean, boolean]>([
    // name, identifier, PIN, error, PIN emptied, hash computed
    ["empty identifier", "  ", "111111", "Sélectionnez ou saisissez votre identifiant.", false, false],
    ["short PIN", "proprietaire", "11111", "Saisissez votre code PIN personnel à 6 chiffres.", false, false],
    ["unknown", "inconnu", "111111", "Identifiant introuvable sur cet appareil.", false, false],
    ["revoked before any hash", "Ancien", "111111", "Ce compte a été révoqué par le Propriétaire.", false, false],
    ["wrong PIN", "proprietaire", "999999", "Code PIN incorrect. Veuillez réessayer.", true, true],
    ["capitals and spaces accepted", "  PROPRIETAIRE ", "111111", null, false, true],
    ["another active account", "awa", "222222", null, false, true],
  ])("%s", async (_n, id, pin, erreur, vider, hache) => {
    const hacher = vi.fn(async (p: string) => `h:${p}`);
    const r = await verifierConnexion(id, pin, comptes, hacher);
    expect(hacher).toHaveBeenCalledTimes(hache ? 1 : 0);
    if (erreur === null) expect(r).toMatchObject({ ok: true, compte: { identifiant: id.trim().toLowerCase() } });
    else expect(r).toEqual({ ok: false, erreur, viderPin: vider });
  });

  it("a hash that cannot be computed is reported as such, never as a success", async () => {
    const r = await verifierConnexion("proprietaire", "111111", comptes, async () => { throw new Error("Sel du compte illisible."); });
    expect(r).toEqual({ ok: false, erreur: "Vérification du code PIN impossible : Sel du compte illisible.", viderPin: true });
  });

  it.each<[string, Account[], number, string, string?]>([
    ["one active among revoked", [compte("ancien", false), compte("solo", true)], 1, "solo"],
    ["two active", [compte("a", true), compte("b", true)], 2, "a"],
    ["none active", [compte("ancien", false)], 0, "ancien"],
    ["no account", [], 0, ""],
    ["two active, the current one second", [compte("mamie", true), compte("proprietaire", true)], 2, "proprietaire", "proprietaire"],
    ["the current one revoked meanwhile", [compte("mamie", true), compte("b", false)], 1, "mamie", "b"],
    ["the current one unknown", [compte("a", true), compte("b", true)], 2, "a", "inconnu"],
  ])("account control: %s", (_n, liste, nbActifs, initial, courant) => {
    const r = choixComptes(liste, courant === undefined ? undefined : liste.find((c) => c.identifiant === courant)?.id ?? courant);
    expect(r.actifs.map((c) => c.identifiant)).toEqual(liste.filter((c) => c.actif).map((c) => c.identifiant));
    expect(r.actifs.length).toBe(nbActifs);
    expect(r.initial).toBe(initial);
  });

  it.each<[string, boolean, string]>([
    ["", false, "Saisissez vos 6 chiffres"],
    ["1", false, "1 / 6 chiffres saisis"],
    ["12345", false, "5 / 6 chiffres saisis"],
    ["123456", false, "PIN complet — prêt à déverrouiller"],
    ["123456", true, "Vérification sécurisée…"],
  ])("PIN status for %j busy=%s", (pin, occupe, texte) => {
    expect(etatPin(pin, occupe)).toBe(texte);
  });
});

describe("activity watch", () => {
  const L = 900_000;
  it.each<[string, number, string]>([
    ["14:59.999 idle", L - 1, "rien"],
    ["exactly 15 minutes", L, "inactivite"],
    ["longer", L + 15_000, "inactivite"],
  ])("%s", (_n, ecoule, verdict) => {
    expect(controlePeriodique(nouvelleVeille(1000), 1000 + ecoule, L)).toBe(verdict);
  });

  it("a press resets the clock", () => {
    const e = activite(nouvelleVeille(0), 600_000);
    expect(controlePeriodique(e, L + 1, L)).toBe("rien");
    expect(controlePeriodique(e, 600_000 + L, L)).toBe("inactivite");
  });

  it.each<[string, number, string, boolean]>([
    ["14 minutes hidden", 14 * 60_000, "rien", true],
    ["15 minutes hidden", L, "arriere-plan", false],
  ])("%s", (_n, duree, verdict, oublie) => {
    const cache = changementVisibilite(nouvelleVeille(0), true, 5000, L).etat;
    expect(cache.cacheDepuis).toBe(5000);
    const r = changementVisibilite(cache, false, 5000 + duree, L);
    expect(r.verdict).toBe(verdict);
    expect(r.etat.cacheDepuis === null).toBe(oublie);
  });
});
