import { describe, expect, it } from "vitest";
import {
  ajouterInvitation,
  codeInvitation,
  creerInvitation,
  heureLocale,
  invitationsPourServeur,
  lienLocal,
  texteInvitation,
  verifierInvitation,
  type Invitation,
} from "./invitations";

const AWA = { id: "c-awa", identifiant: "awa", nom_complet: "Awa Koné", telephone_whatsapp: "  +242 06 123 4567 " };
const T0 = new Date(2026, 10, 18, 9, 5, 30).getTime(); // local time

describe("invitation code", () => {
  it.each([
    [0, "000000"],
    [42, "000042"],
    [999_999, "999999"],
    [1_000_000, "000000"],
    [1_000_007, "000007"],
    [4_294_967_295, "967295"],
  ])("%i → %s", (n, code) => expect(codeInvitation(() => n)).toBe(code));

  it("draws six digits from the cryptographic generator", () => {
    const codes = new Set(Array.from({ length: 50 }, () => codeInvitation()));
    for (const c of codes) expect(c).toMatch(/^\d{6}$/);
    expect(codes.size).toBeGreaterThan(40);
  });
});

describe("making and keeping invitations", () => {
  it.each([
    ["http://192.168.1.20:47820", "http://192.168.1.20:47820/rejoindre-equipe?invite=012345"],
    ["http://192.168.1.20:47820///", "http://192.168.1.20:47820/rejoindre-equipe?invite=012345"],
    ["kalixo://app", "kalixo://app/rejoindre-equipe?invite=012345"],
  ])("link from %s", (base, lien) => expect(lienLocal(base, "012345")).toBe(lien));

  it("is active for 900 000 ms, keys in order, number trimmed", () => {
    const i = creerInvitation(AWA, "http://h:47820/", T0, "012345");
    expect(Object.keys(i)).toEqual(["code", "collaborateur_id", "identifiant", "nom_complet", "telephone_whatsapp", "lien_local", "cree_le", "expire_le", "expire_le_ms", "statut"]);
    expect(i).toMatchObject({
      code: "012345", collaborateur_id: "c-awa", identifiant: "awa", nom_complet: "Awa Koné", telephone_whatsapp: "+242 06 123 4567",
      lien_local: "http://h:47820/rejoindre-equipe?invite=012345", statut: "active", expire_le_ms: T0 + 900_000,
    });
    expect(Date.parse(i.expire_le) - Date.parse(i.cree_le)).toBe(900_000);
  });

  it("keeps the newest first and at most 30: the 31st pushes the oldest out", () => {
    let liste: Invitation[] = [];
    for (let n = 1; n <= 31; n++) liste = ajouterInvitation(liste, creerInvitation(AWA, "http://h", T0 + n, String(n).padStart(6, "0")));
    expect(liste).toHaveLength(30);
    expect(liste[0].code).toBe("000031");
    expect(liste[29].code).toBe("000002");
  });

  it("gives the server an expiry in ms when an entry lacks one", () => {
    const sans = { ...creerInvitation(AWA, "http://h", T0, "111111"), expire_le_ms: undefined } as unknown as Invitation;
    expect(invitationsPourServeur([sans])[0].expire_le_ms).toBe(T0 + 900_000);
  });
});

describe("invitation text", () => {
  const i = creerInvitation(AWA, "http://192.168.1.20:47820", T0, "012345");
  const lignes = (nomWifi: string) => texteInvitation(i, { nomApplication: "KALIXO Nidora Pro", nomWifi, nomProprietaire: "Maman Kalixo" }).split("\n");

  it("has its 18 lines", () => {
    expect(lignes("Wi-Fi Maison")).toEqual([
      "*KALIXO | Invitation à rejoindre l'équipe*",
      "",
      "Bonjour *Awa Koné*,",
      "",
      "Votre accès collaborateur à *KALIXO Nidora Pro* est prêt.",
      "",
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à Wi-Fi Maison. L'appareil maître doit être allumé et le partage local actif.",
      "",
      "*2. Ouvrez votre invitation*",
      "http://192.168.1.20:47820/rejoindre-equipe?invite=012345",
      "Code d'invitation : *012345*",
      "Valable jusqu'à *09:20*, soit 15 minutes après sa génération.",
      "",
      "*3. Connectez-vous à votre compte*",
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *awa*, votre mot de passe et votre PIN personnel à six chiffres.",
      "",
      "Si votre invitation a expiré, demandez-en une nouvelle à Maman Kalixo.",
    ]);
  });

  it.each([[""], ["   "]])("names the team's network when the Wi-Fi name is %j", (nom) => {
    expect(lignes(nom)[7]).toBe("Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.");
  });

  it.each([
    [new Date(2026, 0, 1, 0, 0, 59), "00:00"],
    [new Date(2026, 0, 1, 23, 59, 0), "23:59"],
  ])("shows %s as %s", (d, h) => expect(heureLocale(d.toISOString())).toBe(h));
});

describe("check by hand", () => {
  const base = (code: string, statut: string, ms = T0) => ({ ...creerInvitation(AWA, "http://h", ms, code), statut });
  const liste = [base("111111", "active"), base("222222", "annulee"), base("333333", "consommee"), base("444444", "reservee"), base("555555", "expiree")];
  const fin = T0 + 900_000;

  it.each<[string, string, number, string | null]>([
    ["not six digits", "12345", T0, "Saisissez le code d'invitation à 6 chiffres."],
    ["letters", "12345a", T0, "Saisissez le code d'invitation à 6 chiffres."],
    ["unknown code", "999999", T0, "Aucun code d'invitation correspondant trouvé sur cet appareil maître."],
    ["cancelled, even when expired", "222222", fin + 1, "Cette invitation a été annulée."],
    ["used, even when expired", "333333", fin + 1, "Cette invitation a déjà été utilisée."],
    ["at exactly its expiry: still valid", "111111", fin, null],
    ["1 ms later: expired", "111111", fin + 1, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."],
    ["reserved on the server: valid here", " 444444 ", T0, null],
    ["marked expired by the server but still in time: valid here", "555555", T0, null],
  ])("%s", (_n, saisie, maintenant, message) => {
    const r = verifierInvitation(saisie, liste, maintenant);
    if (message) expect(r).toEqual({ ok: false, message });
    else expect(r.ok).toBe(true);
  });

  it("consumes every invitation with that code and says for whom", () => {
    const l = [base("111111", "active", T0 + 10), base("777777", "active"), base("111111", "active")];
    const r = verifierInvitation("111111", l, T0 + 20);
    if (!r.ok) throw new Error(r.message);
    expect(r.liste.map((i) => i.statut)).toEqual(["consommee", "active", "consommee"]);
    expect(r.message).toBe("Invitation 111111 vérifiée et validée pour Awa Koné (awa). Ce collaborateur peut se connecter.");
    expect(verifierInvitation("111111", r.liste, T0 + 30)).toEqual({ ok: false, message: "Cette invitation a déjà été utilisée." });
  });

  it("two invitations of the same collaborator both stay usable until each expires", () => {
    const l = [base("222222", "active", T0 + 60_000), base("111111", "active", T0)];
    expect(verifierInvitation("111111", l, T0 + 900_000).ok).toBe(true);
    expect(verifierInvitation("222222", l, T0 + 900_000).ok).toBe(true);
    expect(verifierInvitation("111111", l, T0 + 900_001).ok).toBe(false);
    expect(verifierInvitation("222222", l, T0 + 900_001).ok).toBe(true);
  });

  it("the newest invitation with a code decides", () => {
    const l = [base("111111", "consommee", T0 + 5), base("111111", "active")];
    expect(verifierInvitation("111111", l, T0 + 10)).toEqual({ ok: false, message: "Cette invitation a déjà été utilisée." });
  });

  it("an expiry that cannot be read counts as past", () => {
    const illisible = { ...base("111111", "active"), expire_le: "bientôt", expire_le_ms: Number.NaN };
    expect(verifierInvitation("111111", [illisible], T0).ok).toBe(false);
  });
});
