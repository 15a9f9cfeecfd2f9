import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ecrireCompte, lireMeta, listerComptes, supprimerBase } from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import { derniersJournal, verifierJournal } from "../../socle/donnees/journal";
import { hacherSecret } from "../../socle/commun/secret";
import type { Account } from "../../socle/donnees/db";
import {
  MESSAGE_CHAMPS_REQUIS,
  MESSAGE_IDENTIFIANT_PRIS,
  basculerCollaborateur,
  construireCompte,
  creerCollaborateur,
  erreurFormulaire,
  inviterCollaborateur,
  validerInvitation,
  type FormulaireCollaborateur,
} from "./collaborateurs";

const T0 = Date.UTC(2026, 10, 18, 9, 30, 0);
// Fast stand-ins for the 600 000-iteration hash; one test checks the real one.
const outils = { hacher: async (s: string, sel: string) => `h(${s}|${sel})`, nouveauSel: () => "ab".repeat(16), nouvelId: () => "id-neuf" };
const ctx = { utilisateur: "maman", invitations: [], baseAdresse: "http://origine.local", maintenantMs: T0 };

const form = (f: Partial<FormulaireCollaborateur> = {}): FormulaireCollaborateur => ({
  nomComplet: " Awa Koné ", identifiant: " Awa ", motDePasse: "secret1", pin: "123456", role: "operateur", telephone: " +242 061234567 ", ...f,
});

const PROPRIETAIRE: Account = {
  id: "p1", identifiant: "maman", nom_affiche: "maman", nom_complet: "Maman K", role: "proprietaire",
  sel_hex: "00", pin_hash_hex: "x", actif: true, cree_le: "t",
};

async function journal() {
  return (await derniersJournal(1000)).reverse().map((e) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`);
}

beforeEach(async () => {
  await supprimerBase();
  let ms = T0;
  definirHorloge(() => (ms += 5));
  await ecrireCompte(PROPRIETAIRE);
});
afterEach(() => definirHorloge());

describe("creation form", () => {
  it.each<[string, Partial<FormulaireCollaborateur>, string | null]>([
    ["complete", {}, null],
    ["blank full name", { nomComplet: "   " }, MESSAGE_CHAMPS_REQUIS],
    ["blank identifier", { identifiant: " " }, MESSAGE_CHAMPS_REQUIS],
    ["password of 5 characters", { motDePasse: "12345" }, MESSAGE_CHAMPS_REQUIS],
    ["password of 6 spaces counts (not trimmed)", { motDePasse: "      " }, null],
    ["PIN of 5 digits", { pin: "12345" }, MESSAGE_CHAMPS_REQUIS],
    ["PIN with a letter", { pin: "12345a" }, MESSAGE_CHAMPS_REQUIS],
    ["identifier taken, other case", { identifiant: "MAMAN" }, MESSAGE_IDENTIFIANT_PRIS],
    ["missing fields come before the taken identifier", { identifiant: "maman", pin: "" }, MESSAGE_CHAMPS_REQUIS],
  ])("%s", (_n, f, message) => expect(erreurFormulaire(form(f), [PROPRIETAIRE])).toBe(message));

  it("hashes the PIN and the password with one new salt (real secret hash)", async () => {
    const c = await construireCompte(form(), "2026-11-18T09:30:00.000Z");
    expect(c.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(c.pin_hash_hex).toBe(await hacherSecret("123456", c.sel_hex));
    expect(c.mot_de_passe_hash_hex).toBe(await hacherSecret("secret1", c.sel_hex));
    expect(JSON.stringify(c)).not.toContain("secret1");
  });
});

describe("creating a collaborator", () => {
  it("stores the account, its invitation in front of the list, and journals it", async () => {
    const avant = [{ code: "000001" }] as never[];
    const r = await creerCollaborateur(form(), { ...ctx, invitations: avant }, outils);
    if (!r.ok) throw new Error(r.message);
    expect(r.compte).toEqual({
      id: "id-neuf", identifiant: "awa", nom_affiche: "awa", nom_complet: "Awa Koné", role: "operateur",
      sel_hex: "ab".repeat(16), pin_hash_hex: `h(123456|${"ab".repeat(16)})`, mot_de_passe_hash_hex: `h(secret1|${"ab".repeat(16)})`,
      actif: true, premier_acces: true, telephone_whatsapp: "+242 061234567", cree_le: new Date(T0).toISOString(),
    });
    expect(r.invitation).toMatchObject({ collaborateur_id: "id-neuf", identifiant: "awa", lien_local: `http://origine.local/rejoindre-equipe?invite=${r.invitation.code}` });
    expect(r.message).toBe(`Collaborateur créé (premier accès protégé). Invitation ${r.invitation.code} valable 15 minutes prête.`);
    expect(await lireMeta("invitations_equipe")).toEqual([r.invitation, { code: "000001" }]);
    expect((await listerComptes()).map((c) => c.identifiant).sort()).toEqual(["awa", "maman"]);
    expect(await journal()).toEqual(["maman AJOUT_COLLABORATEUR awa operateur"]);
  });

  it("Kim and kim cannot both be created", async () => {
    expect((await creerCollaborateur(form({ identifiant: "Kim" }), ctx, { ...outils, nouvelId: () => "k1" })).ok).toBe(true);
    expect(await creerCollaborateur(form({ identifiant: "kim" }), ctx, { ...outils, nouvelId: () => "k2" })).toEqual({ ok: false, message: MESSAGE_IDENTIFIANT_PRIS });
    expect(await listerComptes()).toHaveLength(2);
  });

  it("two creations racing for one identifier store only one", async () => {
    const [a, b] = await Promise.all([
      creerCollaborateur(form(), ctx, { ...outils, nouvelId: () => "x1" }),
      creerCollaborateur(form(), ctx, { ...outils, nouvelId: () => "x2" }),
    ]);
    expect([a.ok, b.ok].sort()).toEqual([false, true]);
    expect((await listerComptes()).filter((c) => c.identifiant === "awa")).toHaveLength(1);
  });
});

describe("invitations, revocation and the check by hand", () => {
  it("'Inviter (15 min)' puts a new invitation in front and journals nothing", async () => {
    const r = await creerCollaborateur(form(), ctx, outils);
    if (!r.ok) throw new Error(r.message);
    const i = await inviterCollaborateur(r.compte, { ...ctx, invitations: r.invitations, maintenantMs: T0 + 1000 });
    expect(i.invitations.map((x) => x.code)).toEqual([i.invitation.code, r.invitation.code]);
    expect(i.invitation.telephone_whatsapp).toBe("+242 061234567");
    expect(i.message).toBe(`Nouvelle invitation 15 minutes générée pour Awa Koné : code ${i.invitation.code}.`);
    expect(await lireMeta("invitations_equipe")).toEqual(i.invitations);
    expect(await journal()).toHaveLength(1);
  });

  it("revokes and re-activates with their journal entries; never the owner", async () => {
    const r = await creerCollaborateur(form({ role: "gestionnaire" }), ctx, outils);
    if (!r.ok) throw new Error(r.message);
    const rev = await basculerCollaborateur(r.compte, "maman");
    expect(rev).toMatchObject({ compte: { actif: false }, message: "Accès de awa révoqué immédiatement." });
    const rea = await basculerCollaborateur(rev.compte, "maman");
    expect(rea).toMatchObject({ compte: { actif: true }, message: "Compte awa réactivé." });
    expect((await journal()).slice(1)).toEqual(["maman REVOCATION_COLLAB awa gestionnaire", "maman REACTIVATION_COLLAB awa gestionnaire"]);
    await expect(basculerCollaborateur(PROPRIETAIRE, "maman")).rejects.toThrow();
    expect((await listerComptes()).find((c) => c.id === "p1")!.actif).toBe(true);
  });

  it("a valid code is consumed, stored and journaled under the collaborator", async () => {
    const r = await creerCollaborateur(form(), ctx, outils);
    if (!r.ok) throw new Error(r.message);
    const v = await validerInvitation(` ${r.invitation.code} `, r.invitations, T0 + 60_000);
    expect(v).toMatchObject({ ok: true, message: `Invitation ${r.invitation.code} vérifiée et validée pour Awa Koné (awa). Ce collaborateur peut se connecter.` });
    expect(((await lireMeta("invitations_equipe")) as { statut: string }[])[0].statut).toBe("consommee");
    expect((await journal()).at(-1)).toBe(`awa INVITATION_VALIDEE ${r.invitation.code} 15min_ok`);
    expect(await validerInvitation("12", r.invitations, T0)).toEqual({ ok: false, message: "Saisissez le code d'invitation à 6 chiffres." });
    expect(await journal()).toHaveLength(2);
    expect((await verifierJournal()).intact).toBe(true);
  });
});
