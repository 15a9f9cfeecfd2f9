// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { CLE_JETON_WIFI } from "../../socle/commun/stockage";
import { connexionDirecte, soumettreConnexion, validerCode, type EtatConnexion, type SaisieConnexion } from "./rejoindre";
import { serveurFactice, type Reponse } from "./serveur-factice";

const hacher = async (secret: string, sel: string) => `h(${secret}|${sel})`;
const COMPTE = { id: "c1", identifiant: "awa", nom_complet: "Awa Koné", role: "operateur" };

function serveur(sel: Reponse, login: Reponse = { statut: 200, corps: { ok: true, token: "T", compte: COMPTE, structure: {} } }) {
  return serveurFactice({
    "GET /api/wifi/salt": () => sel,
    "POST /api/wifi/login": () => login,
    "POST /api/wifi/rejoindre": (r) =>
      (r.corps as { code: string }).code === "123456"
        ? { statut: 200, corps: { ok: true, identifiant: "awa", nom_complet: "Awa Koné", sel_hex: "s0", a_mot_de_passe: true, premier_acces: true, role: "operateur" } }
        : { statut: 404, corps: { ok: false, erreur: "Code d'invitation introuvable sur l'appareil maître." } },
  });
}

const saisie = (s: Partial<SaisieConnexion> = {}): SaisieConnexion => ({
  identifiant: " Awa ", motDePasse: "initial1", pin: "111111",
  nouveauMotDePasse: "", confirmationMotDePasse: "", nouveauPin: "", confirmationPin: "", ...s,
});
const outils = (charger: ReturnType<typeof serveur>["charger"]) => ({ charger, deviceLabel: "Ordinateur Mac", hacher, nouveauSel: () => "s1" });
const apresCode: EtatConnexion = { identifiant: "awa", nomAffiche: "Awa Koné", sel: "s0", aMotDePasse: true, premierAcces: true, code: "123456" };
const perso = { nouveauMotDePasse: "nouveau1", confirmationMotDePasse: "nouveau1", nouveauPin: "222222", confirmationPin: "222222" };

beforeEach(() => sessionStorage.clear());

describe("invitation tab", () => {
  it.each<[string, string, object]>([
    ["five digits", "12345", { ok: false, erreur: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire." }],
    ["unknown code", "654321", { ok: false, erreur: "Code d'invitation introuvable sur l'appareil maître." }],
    ["valid, first access", " 123456 ", { ok: true, etat: apresCode, information: "Invitation validée pour Awa Koné. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN." }],
  ])("%s", async (_n, code, attendu) => {
    expect(await validerCode(serveur("reseau").charger, code, "x")).toEqual(attendu);
  });
});

describe("sign-in tab", () => {
  // name, state before, typed values, expected error (null = signed in), requests sent
  const refus: Array<[string, EtatConnexion, Partial<SaisieConnexion>, string, string[]]> = [
    ["empty identifier", connexionDirecte(), { identifiant: "  " }, "Saisissez votre identifiant collaborateur.", []],
    ["short PIN", connexionDirecte(), { pin: "12345" }, "Saisissez votre code PIN à 6 chiffres.", []],
    ["first direct sign-in of a first access: the salt, then the box", connexionDirecte(), {}, "Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.", ["GET /api/wifi/salt?identifiant=awa"]],
    ["no password typed", apresCode, { motDePasse: "" }, "Saisissez votre mot de passe.", []],
    ["new password too short", apresCode, { ...perso, nouveauMotDePasse: "court", confirmationMotDePasse: "court" }, "Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.", []],
    ["password confirmation differs", apresCode, { ...perso, confirmationMotDePasse: "autre12" }, "La confirmation du nouveau mot de passe ne correspond pas.", []],
    ["new password equals the initial one", apresCode, { ...perso, nouveauMotDePasse: "initial1", confirmationMotDePasse: "initial1" }, "Choisissez un mot de passe différent du mot de passe initial.", []],
    ["new PIN not six digits", apresCode, { ...perso, nouveauPin: "22", confirmationPin: "22" }, "Votre nouveau PIN personnel doit comporter exactement 6 chiffres.", []],
    ["PIN confirmation differs", apresCode, { ...perso, confirmationPin: "333333" }, "La confirmation du nouveau PIN ne correspond pas.", []],
    ["new PIN equals the initial one", apresCode, { ...perso, nouveauPin: "111111", confirmationPin: "111111" }, "Choisissez un PIN personnel différent du PIN initial.", []],
  ];
  it.each(refus)("refuses: %s", async (_n, etat, s, erreur, requetes) => {
    const srv = serveur({ statut: 200, corps: { ok: true, sel_hex: "s0", a_mot_de_passe: true, premier_acces: true } });
    const r = await soumettreConnexion(etat, saisie(s), outils(srv.charger));
    expect(r).toMatchObject({ type: "erreur", erreur });
    expect(srv.requetes.map((q) => `${q.methode} ${q.chemin}`)).toEqual(requetes);
    expect(sessionStorage.getItem(CLE_JETON_WIFI)).toBeNull();
  });

  it("a first access sends only hashes: old ones with the old salt, new ones with a new salt, and the code", async () => {
    const srv = serveur("reseau");
    const r = await soumettreConnexion(apresCode, saisie(perso), outils(srv.charger));
    expect(r).toEqual({ type: "connecte", reponse: { token: "T", compte: COMPTE, structure: {} }, etat: apresCode });
    expect(srv.requetes[0].corps).toEqual({
      identifiant: "awa",
      pin_hash_hex: "h(111111|s0)",
      mot_de_passe_hash_hex: "h(initial1|s0)",
      code_invite: "123456",
      nouveau_sel_hex: "s1",
      nouveau_pin_hash_hex: "h(222222|s1)",
      nouveau_mdp_hash_hex: "h(nouveau1|s1)",
      device_label: "Ordinateur Mac",
    });
    for (const clair of ["111111", "initial1", "222222", "nouveau1"]) expect(srv.requetes[0].texte).not.toMatch(new RegExp(`"${clair}"`));
    expect(sessionStorage.getItem(CLE_JETON_WIFI)).toBe("T");
  });

  it("a direct sign-in without password: salt fetched, empty password hash, no personalisation", async () => {
    const srv = serveur({ statut: 200, corps: { ok: true, sel_hex: "s9", a_mot_de_passe: false, premier_acces: false } });
    const r = await soumettreConnexion(connexionDirecte(), saisie({ motDePasse: "" }), outils(srv.charger));
    expect(r.type).toBe("connecte");
    expect(r.etat).toMatchObject({ sel: "s9", aMotDePasse: false });
    expect(srv.requetes[1].corps).toMatchObject({ pin_hash_hex: "h(111111|s9)", mot_de_passe_hash_hex: "", code_invite: "", nouveau_sel_hex: "", nouveau_pin_hash_hex: "", nouveau_mdp_hash_hex: "" });
  });

  it.each<[string, Reponse, Reponse, string]>([
    ["unknown identifier", { statut: 404, corps: { ok: false, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." } }, "reseau", "Identifiant collaborateur introuvable sur l'appareil maître."],
    ["server unreachable", "reseau", "reseau", "Erreur de communication avec l'appareil maître sur le Wi-Fi local."],
    ["wrong PIN", { statut: 200, corps: { ok: true, sel_hex: "s", a_mot_de_passe: false } }, { statut: 401, corps: { ok: false, erreur: "Code PIN incorrect." } }, "Code PIN incorrect."],
    ["login refused without text", { statut: 200, corps: { ok: true, sel_hex: "s", a_mot_de_passe: false } }, { statut: 403, corps: {} }, "Connexion refusée par l'appareil maître."],
  ])("server refusal: %s", async (_n, sel, login, erreur) => {
    const srv = serveur(sel, login);
    expect(await soumettreConnexion(connexionDirecte(), saisie(), outils(srv.charger))).toMatchObject({ type: "erreur", erreur });
  });
});
