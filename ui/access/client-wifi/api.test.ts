import { describe, expect, it } from "vitest";
import { connecter, deconnecter, envoyerMutation, libelleAppareil, lireSel, lireSnapshot, rejoindre, type Mutation } from "./api";
import { serveurFactice, type Reponse } from "./serveur-factice";

describe("device label", () => {
  it.each([
    ["Mozilla/5.0 (Linux; Android 14; SM-A146P) AppleWebKit/537.36 Chrome/126 Mobile Safari/537.36", "Téléphone / Tablette Android"],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15", "iPhone / iPad"],
    ["Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)", "iPhone / iPad"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/126", "Ordinateur Windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) Safari/605", "Ordinateur Mac"],
    ["Mozilla/5.0 (X11; Linux x86_64) Firefox/127", "Navigateur collaborateur"],
    ["ANDROID windows mac", "Téléphone / Tablette Android"],
    ["", "Navigateur collaborateur"],
  ])("%s → %s", (ua, libelle) => expect(libelleAppareil(ua)).toBe(libelle));
});

const un = (reponse: Reponse) => serveurFactice({
  "POST /api/wifi/rejoindre": () => reponse,
  "GET /api/wifi/salt": () => reponse,
  "POST /api/wifi/login": () => reponse,
  "GET /api/wifi/snapshot": () => reponse,
  "POST /api/wifi/mutate": () => reponse,
});

describe("join, salt and sign-in calls", () => {
  const rejoindreCas: Array<[string, Reponse, object]> = [
    ["accepted", { statut: 200, corps: { ok: true, identifiant: "awa", nom_complet: "Awa K", sel_hex: "ab", a_mot_de_passe: true, premier_acces: true } },
      { ok: true, identifiant: "awa", nom_complet: "Awa K", sel_hex: "ab", a_mot_de_passe: true, premier_acces: true }],
    ["refused with the server's text", { statut: 400, corps: { ok: false, erreur: "Cette invitation a déjà été utilisée." } }, { ok: false, erreur: "Cette invitation a déjà été utilisée." }],
    ["ok without salt", { statut: 200, corps: { ok: true, identifiant: "awa" } }, { ok: false, erreur: "Code d'invitation refusé par l'appareil maître." }],
    ["unreadable reply", { statut: 200, texte: "<html>" }, { ok: false, erreur: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local." }],
    ["network down", "reseau", { ok: false, erreur: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local." }],
  ];
  it.each(rejoindreCas)("rejoindre: %s", async (_n, reponse, attendu) => {
    const s = un(reponse);
    expect(await rejoindre(s.charger, " 012345 ", "Ordinateur Mac")).toEqual(attendu);
    expect(s.requetes[0].corps).toEqual({ code: "012345", device_label: "Ordinateur Mac" });
  });

  it.each<[string, Reponse, object]>([
    ["found", { statut: 200, corps: { ok: true, sel_hex: "cd", a_mot_de_passe: false, premier_acces: false } }, { ok: true, sel_hex: "cd", a_mot_de_passe: false, premier_acces: false }],
    ["unknown", { statut: 404, corps: { ok: false, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." } }, { ok: false, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." }],
    ["refused without text", { statut: 403, corps: {} }, { ok: false, erreur: "Compte collaborateur introuvable sur l'appareil maître." }],
    ["network down", "reseau", { ok: false, erreur: "Erreur de communication avec l'appareil maître sur le Wi-Fi local." }],
  ])("salt: %s", async (_n, reponse, attendu) => {
    const s = un(reponse);
    expect(await lireSel(s.charger, "  Kim&Co ")).toEqual(attendu);
    expect(s.requetes[0].chemin).toBe("/api/wifi/salt?identifiant=kim%26co");
  });

  it.each<[string, Reponse, object]>([
    ["signed in", { statut: 200, corps: { ok: true, token: "t".repeat(64), compte: { id: "c1", identifiant: "awa", nom_complet: "Awa", role: "operateur" }, structure: { nomOrganisme: "Famille" } } },
      { ok: true, token: "t".repeat(64), compte: { id: "c1", identifiant: "awa", nom_complet: "Awa", role: "operateur" }, structure: { nomOrganisme: "Famille" } }],
    ["wrong PIN", { statut: 401, corps: { ok: false, erreur: "Code PIN incorrect." } }, { ok: false, erreur: "Code PIN incorrect." }],
    ["ok without account", { statut: 200, corps: { ok: true, token: "x" } }, { ok: false, erreur: "Connexion refusée par l'appareil maître." }],
    ["network down", "reseau", { ok: false, erreur: "Erreur de communication avec l'appareil maître sur le Wi-Fi local." }],
  ])("login: %s", async (_n, reponse, attendu) => {
    const s = un(reponse);
    const demande = { identifiant: "awa", pin_hash_hex: "p", mot_de_passe_hash_hex: "m", code_invite: "", nouveau_sel_hex: "", nouveau_pin_hash_hex: "", nouveau_mdp_hash_hex: "", device_label: "x" };
    expect(await connecter(s.charger, demande)).toEqual(attendu);
    expect(s.requetes[0].corps).toEqual(demande);
  });

  it("logout carries the token and ignores failures", async () => {
    const s = serveurFactice({ "POST /api/wifi/logout": () => "reseau" });
    await expect(deconnecter(s.charger, "jeton")).resolves.toBeUndefined();
    expect(s.requetes[0].entetes.Authorization).toBe("Bearer jeton");
  });
});

describe("snapshot and change calls", () => {
  it.each<[string, Reponse, object]>([
    ["ok", { statut: 200, corps: { ok: true, compte: { id: "c", identifiant: "a", nom_complet: "A", role: "lecteur" }, tables: { t: [] }, structure: {} } },
      { etat: "ok", compte: { id: "c", identifiant: "a", nom_complet: "A", role: "lecteur" }, tables: { t: [] }, structure: {} }],
    ["revoked (401)", { statut: 401, corps: { ok: false, erreur: "Session révoquée par le Propriétaire." } }, { etat: "refuse", erreur: "Session révoquée par le Propriétaire." }],
    ["403 without text", { statut: 403, texte: "interdit" }, { etat: "refuse", erreur: "" }],
    ["not ok", { statut: 500, corps: { ok: false, erreur: "x" } }, { etat: "echec", erreur: "x" }],
    ["unreadable", { statut: 200, texte: "<html>" }, { etat: "echec", erreur: "Réseau Wi-Fi temporairement inaccessible." }],
    ["network down", "reseau", { etat: "echec", erreur: "Réseau Wi-Fi temporairement inaccessible." }],
  ])("snapshot: %s", async (_n, reponse, attendu) => {
    const s = un(reponse);
    expect(await lireSnapshot(s.charger, "jeton")).toEqual(attendu);
    expect(s.requetes[0].entetes).toMatchObject({ Authorization: "Bearer jeton", Accept: "application/json" });
  });

  const mutation: Mutation = { op_uuid: "op1", type: "upsert", table: "vaccinations_bebe", record: { id: "r1" }, base_version: 2, cree_le: "t" };
  it.each<[string, Reponse, object]>([
    ["accepted", { statut: 200, corps: { ok: true, record: { id: "r1", version_enregistrement: 3 }, revision: 9 } }, { etat: "ok", record: { id: "r1", version_enregistrement: 3 } }],
    ["repeated operation", { statut: 200, corps: { ok: true, idempotent: true } }, { etat: "ok", record: undefined }],
    ["session over", { statut: 401, corps: { ok: false, erreur: "Session révoquée par le Propriétaire." } }, { etat: "session", erreur: "Session révoquée par le Propriétaire." }],
    ["session over, unreadable body", { statut: 401, texte: "" }, { etat: "session", erreur: "" }],
    ["role refused", { statut: 403, corps: { ok: false, erreur: "Rôle Lecteur : accès strictement en lecture seule." } }, { etat: "refus", statut: 403, erreur: "Rôle Lecteur : accès strictement en lecture seule." }],
    ["conflict", { statut: 409, corps: { ok: false, conflit: true, current: { id: "r1", version_enregistrement: 5 }, erreur: "Conflit" } }, { etat: "conflit", current: { id: "r1", version_enregistrement: 5 }, erreur: "Conflit" }],
    ["409 without current", { statut: 409, corps: { ok: false } }, { etat: "refus", statut: 409, erreur: "" }],
    ["HTML error page", { statut: 502, texte: "<html>Bad gateway" }, { etat: "reseau" }],
    ["network down", "reseau", { etat: "reseau" }],
  ])("mutate: %s", async (_n, reponse, attendu) => {
    const s = un(reponse);
    expect(await envoyerMutation(s.charger, "jeton", mutation, false)).toEqual(attendu);
    const r = s.requetes[0];
    expect(r.entetes.Authorization).toBe("Bearer jeton");
    expect(Object.keys(r.corps as object)).toEqual(["op_uuid", "type", "table", "record", "base_version", "cree_le", "force"]);
    expect((r.corps as { force: boolean }).force).toBe(false);
  });
});
