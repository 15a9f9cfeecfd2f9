// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { CLE_JETON_WIFI } from "../../socle/commun/stockage";
import type { Conflit } from "../synchro/fusion";
import type { Mutation } from "./api";
import { lireFile, mettreEnFile } from "./file-hors-ligne";
import { serveurFactice, type Reponse } from "./serveur-factice";
import { ClientWifi } from "./session";

const VAC = "vaccinations_bebe";
const JETON = "j".repeat(64);

type Ligne = { [cle: string]: unknown; id: string };

/** A small LAN server: one session, one table, switchable network, scripted mutate replies. */
function lan(role = "operateur") {
  const e = {
    reseau: true,
    revoque: "",
    role,
    lignes: [{ id: "a", nom_vaccin: "BCG", version_enregistrement: 1 }] as Ligne[],
    recues: [] as Array<Mutation & { force: boolean }>,
    /** Replies given to the next mutate requests before the normal handling. */
    script: [] as Reponse[],
    /** Runs when a mutate request arrives (before its reply). */
    pendantMutate: undefined as undefined | (() => void),
  };
  const compte = () => ({ id: "c1", identifiant: "awa", nom_complet: "Awa Koné", role: e.role, actif: true });
  const s = serveurFactice({
    "GET /api/wifi/snapshot": (r) => {
      if (!e.reseau) return "reseau";
      if (e.revoque || r.entetes.Authorization !== `Bearer ${JETON}`) return { statut: 401, corps: { ok: false, erreur: e.revoque || "Session inconnue ou expirée." } };
      return { statut: 200, corps: { compte: compte(), ok: true, revision: 3, structure: { nomOrganisme: "Famille K" }, tables: { [VAC]: e.lignes } } };
    },
    "POST /api/wifi/mutate": (r) => {
      e.pendantMutate?.();
      if (!e.reseau) return "reseau";
      const scripte = e.script.shift();
      if (scripte) return scripte;
      if (e.revoque) return { statut: 401, corps: { ok: false, erreur: e.revoque } };
      const m = r.corps as Mutation & { force: boolean };
      e.recues.push(m);
      if (m.type === "delete") {
        e.lignes = e.lignes.filter((l) => l.id !== m.id);
        return { statut: 200, corps: { ok: true } };
      }
      const rec = { ...m.record, id: String(m.record!.id), version_enregistrement: 9, op_uuid: m.op_uuid };
      e.lignes = [...e.lignes.filter((l) => l.id !== rec.id), rec];
      return { statut: 200, corps: { ok: true, record: rec } };
    },
    "POST /api/wifi/logout": () => ({ statut: 200, corps: { ok: true } }),
  });
  const conflits: Conflit[] = [];
  const client = new ClientWifi({ charger: s.charger, surConflits: (c) => conflits.push(...c) });
  return { e, s, client, conflits };
}

async function connecte(role?: string) {
  const l = lan(role);
  sessionStorage.setItem(CLE_JETON_WIFI, JETON);
  await l.client.demarrer();
  return l;
}

const upsert = (id: string, extra: object = {}) => ({ type: "upsert" as const, table: VAC, record: { id, nom_vaccin: "Penta", ...extra } });
const ids = (c: ClientWifi) => c.etat().tables[VAC].map((l) => l.id);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe("start-up with a kept token", () => {
  it("resumes the session with the server's tables, the queue laid over them", async () => {
    mettreEnFile({ op_uuid: "q1", type: "upsert", table: VAC, record: { id: "hors-ligne" } }, "c1");
    const { client } = await connecte();
    const e = client.etat();
    expect(e.jeton).toBe(JETON);
    expect(e.compte).toMatchObject({ identifiant: "awa", role: "operateur" });
    expect(e.structure.nomOrganisme).toBe("Famille K");
    expect(ids(client)).toEqual(["hors-ligne", "a"]);
    expect(e.enAttente).toBe(1);
  });

  it.each<[string, (e: ReturnType<typeof lan>["e"]) => void, string]>([
    ["revoked", (e) => (e.revoque = "Session révoquée par le Propriétaire."), "Session révoquée par le Propriétaire."],
    ["unreachable", (e) => (e.reseau = false), "Réseau Wi-Fi temporairement inaccessible."],
  ])("ends a %s session at once, with the reason on the join page", async (_n, regler, message) => {
    const l = lan();
    regler(l.e);
    sessionStorage.setItem(CLE_JETON_WIFI, JETON);
    await l.client.demarrer();
    expect(l.client.etat()).toMatchObject({ jeton: null, compte: null, messageRejoindre: message });
    expect(sessionStorage.getItem(CLE_JETON_WIFI)).toBeNull();
  });

  it("without a token stays on the join page without asking the server", async () => {
    const l = lan();
    await l.client.demarrer();
    expect(l.client.etat().jeton).toBeNull();
    expect(l.s.requetes).toHaveLength(0);
  });
});

describe("remote writes", () => {
  it("online: sent with its base version, then the snapshot is read again", async () => {
    const { client, e } = await connecte();
    const r = await client.ecrire({ ...upsert("a", { op_uuid: "op-ed" }), base_version: 1 });
    expect(r).toMatchObject({ ok: true, record: { id: "a", version_enregistrement: 9 } });
    expect(e.recues[0]).toMatchObject({ op_uuid: "op-ed", base_version: 1, force: false });
    expect(client.etat().tables[VAC].find((l) => l.id === "a")).toMatchObject({ nom_vaccin: "Penta" });
  });

  it("offline: queued, shown at once, then replayed once in order when the network is back", async () => {
    const { client, e } = await connecte("gestionnaire");
    e.reseau = false;
    const r1 = await client.ecrire(upsert("n1"));
    const r2 = await client.ecrire(upsert("n2"));
    const r3 = await client.ecrire({ type: "delete", table: VAC, id: "a" });
    expect(r1).toMatchObject({ ok: true, horsLigne: true, message: "Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi." });
    expect(r2.ok && r3.ok && r3.horsLigne).toBe(true);
    expect(client.etat()).toMatchObject({ enLigne: false, enAttente: 3 });
    expect(ids(client)).toEqual(["n2", "n1"]);

    await client.synchroniser(); // still down at the first change: all stay, in order
    expect(lireFile().map((m) => m.type + (m.record?.id ?? m.id))).toEqual(["upsertn1", "upsertn2", "deletea"]);

    e.reseau = true;
    await client.synchroniser();
    expect(e.recues.map((m) => m.type + (m.record?.id ?? m.id))).toEqual(["upsertn1", "upsertn2", "deletea"]);
    expect(lireFile()).toEqual([]);
    expect(client.etat()).toMatchObject({ enLigne: true, enAttente: 0 });
    expect(ids(client).sort()).toEqual(["n1", "n2"]);

    await client.synchroniser();
    expect(e.recues).toHaveLength(3);
  });

  it("a replay cut by the network keeps the failed change and the later ones, in order", async () => {
    const { client, e } = await connecte();
    e.reseau = false;
    for (const id of ["n1", "n2", "n3"]) await client.ecrire(upsert(id));
    e.reseau = true;
    e.script = [{ statut: 200, corps: { ok: true } }, "reseau"];
    await client.rejouer();
    expect(lireFile().map((m) => m.record?.id)).toEqual(["n2", "n3"]);
    expect(client.etat()).toMatchObject({ enLigne: false, enAttente: 2 });
  });

  it("a change queued while a replay runs is kept", async () => {
    const { client, e } = await connecte();
    e.reseau = false;
    await client.ecrire(upsert("n1"));
    e.reseau = true;
    e.pendantMutate = () => {
      e.pendantMutate = undefined;
      mettreEnFile({ op_uuid: "pendant", type: "upsert", table: VAC, record: { id: "n2" } }, "c1");
    };
    await client.rejouer();
    expect(lireFile().map((m) => m.op_uuid)).toEqual(["pendant"]);
  });

  it("a replay refused for the session signs out and keeps the queue whole", async () => {
    const { client, e } = await connecte();
    e.reseau = false;
    await client.ecrire(upsert("n1"));
    await client.ecrire(upsert("n2"));
    e.reseau = true;
    e.script = [{ statut: 200, corps: { ok: true } }, { statut: 401, corps: { ok: false } }];
    await client.rejouer();
    expect(client.etat()).toMatchObject({ jeton: null, messageRejoindre: "Session révoquée ou expirée." });
    expect(lireFile().map((m) => m.record?.id)).toEqual(["n1", "n2"]);
  });

  it("a replayed change in conflict is handed to the dialogue and leaves the queue", async () => {
    const { client, e, conflits } = await connecte();
    e.reseau = false;
    await client.ecrire({ ...upsert("a"), base_version: 1 });
    e.reseau = true;
    e.script = [{ statut: 409, corps: { ok: false, conflit: true, current: { id: "a", version_enregistrement: 4 } } }];
    await client.rejouer();
    expect(conflits).toEqual([{ table: VAC, id: "a", local: expect.objectContaining({ nom_vaccin: "Penta" }), distant: { id: "a", version_enregistrement: 4 }, source: "wifi" }]);
    expect(lireFile()).toEqual([]);
  });

  it.each<[string, Reponse, object, boolean]>([
    ["401 signs out with the server's text", { statut: 401, corps: { ok: false, erreur: "Session révoquée par le Propriétaire." } }, { ok: false, message: "Session révoquée par le Propriétaire." }, true],
    ["401 without text", { statut: 401, texte: "" }, { ok: false, message: "Session révoquée ou expirée." }, true],
    ["403 with the server's text", { statut: 403, corps: { ok: false, erreur: "Refus X" } }, { ok: false, message: "Refus X" }, false],
    ["403 without text", { statut: 403, corps: { ok: false } }, { ok: false, message: "Action refusée pour votre rôle." }, false],
    ["409 with the current record", { statut: 409, corps: { ok: false, current: { id: "a", version_enregistrement: 3 } } }, { ok: false, conflit: true, message: "Conflit de version détecté (HTTP 409) : choisissez la version à conserver." }, false],
    ["409 without it", { statut: 409, corps: { ok: false } }, { ok: false, message: "Conflit de version." }, false],
    ["400", { statut: 400, corps: { ok: false } }, { ok: false, message: "Action refusée par l'appareil maître." }, false],
  ])("%s", async (_n, reponse, attendu, deconnecte) => {
    const { client, e, conflits } = await connecte();
    e.script = [reponse];
    expect(await client.ecrire({ ...upsert("a"), base_version: 1 })).toEqual(attendu);
    expect(client.etat().jeton === null).toBe(deconnecte);
    expect(lireFile()).toEqual([]);
    expect(conflits).toHaveLength("conflit" in attendu ? 1 : 0);
  });

  it.each<[string, string, "upsert" | "delete", string | null]>([
    ["a reader cannot write, online", "lecteur", "upsert", "Rôle Lecteur : accès strictement en lecture seule."],
    ["an unknown role counts as reader", "stagiaire", "upsert", "Rôle Lecteur : accès strictement en lecture seule."],
    ["an operator cannot delete", "operateur", "delete", "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."],
    ["a manager can delete", "gestionnaire", "delete", null],
  ])("%s, online or offline", async (_n, role, type, refus) => {
    const { client, e } = await connecte(role);
    const demande = type === "upsert" ? upsert("n") : { type, table: VAC, id: "a" };
    for (const reseau of [true, false]) {
      e.reseau = reseau;
      const r = await client.ecrire(demande);
      if (refus) expect(r).toEqual({ ok: false, message: refus });
      else expect(r.ok).toBe(true);
    }
    expect(lireFile()).toHaveLength(refus ? 0 : 1);
    if (refus) expect(e.recues).toHaveLength(0);
  });

  it("without a session nothing is sent", async () => {
    const l = lan();
    expect(await l.client.ecrire(upsert("n"))).toEqual({ ok: false, message: "Session Wi-Fi non active." });
    expect(l.s.requetes).toHaveLength(0);
  });
});

describe("refresh and sign-out", () => {
  it("a revoked session returns to the join page with the server's message; the queue survives", async () => {
    const { client, e } = await connecte();
    mettreEnFile({ op_uuid: "q", type: "delete", table: VAC, id: "a" }, "c1");
    e.revoque = "Session révoquée par le Propriétaire.";
    await client.synchroniser();
    expect(client.etat()).toMatchObject({ jeton: null, compte: null, messageRejoindre: "Session révoquée par le Propriétaire.", enAttente: 0 });
    expect(client.etat().tables[VAC]).toEqual([]);
    expect(lireFile()).toHaveLength(1);
  });

  it("a failed refresh only goes offline", async () => {
    const { client, e } = await connecte();
    e.reseau = false;
    await client.rafraichir();
    expect(client.etat()).toMatchObject({ jeton: JETON, enLigne: false });
    expect(ids(client)).toEqual(["a"]);
  });

  it("signing out removes the token, tells the server and says why", async () => {
    const { client, s } = await connecte();
    await client.deconnecter();
    expect(sessionStorage.getItem(CLE_JETON_WIFI)).toBeNull();
    expect(s.requetes.at(-1)).toMatchObject({ chemin: "/api/wifi/logout", entetes: { Authorization: `Bearer ${JETON}` } });
    expect(client.etat()).toMatchObject({ jeton: null, messageRejoindre: "Vous avez été déconnecté de l'équipe." });
  });
});

describe("settling a Wi-Fi conflict", () => {
  const conflit = (): Conflit => ({ table: VAC, id: "a", local: { id: "a", nom_vaccin: "Local", version_enregistrement: 2 }, distant: { id: "a", nom_vaccin: "Maître", version_enregistrement: 4 }, source: "wifi" });

  it("keeping the local version sends it again over the server's version, as a new operation", async () => {
    const { client, e } = await connecte();
    mettreEnFile({ op_uuid: "q1", type: "upsert", table: VAC, record: { id: "a" } }, "c1");
    mettreEnFile({ op_uuid: "q2", type: "upsert", table: VAC, record: { id: "b" } }, "c1");
    await client.resoudreConflit(conflit(), "local");
    expect(e.recues).toHaveLength(1);
    const m = e.recues[0];
    expect(m).toMatchObject({ type: "upsert", table: VAC, record: { id: "a", nom_vaccin: "Local" }, base_version: 4, force: true });
    expect(m.op_uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(lireFile().map((q) => q.op_uuid)).toEqual(["q2"]);
    expect(client.etat().tables[VAC].find((l) => l.id === "a")?.nom_vaccin).toBe("Local");
  });

  it("taking the remote version sends nothing and drops the queued edits of that record", async () => {
    const { client, e } = await connecte();
    mettreEnFile({ op_uuid: "q1", type: "upsert", table: VAC, record: { id: "a" } }, "c1");
    await client.resoudreConflit(conflit(), "distant");
    expect(e.recues).toEqual([]);
    expect(lireFile()).toEqual([]);
  });

  it("a failure keeps the conflict (the dialogue shows why)", async () => {
    const { client, e } = await connecte();
    e.reseau = false;
    await expect(client.resoudreConflit(conflit(), "local")).rejects.toThrow("Réseau Wi-Fi temporairement inaccessible.");
  });
});

describe("queue tagged by account", () => {
  const J_AWA = "a".repeat(64);
  const J_BOB = "b".repeat(64);
  const COMPTES: Record<string, { id: string; identifiant: string; nom_complet: string; role: string }> = {
    [J_AWA]: { id: "c-awa", identifiant: "awa", nom_complet: "Awa Koné", role: "gestionnaire" },
    [J_BOB]: { id: "c-bob", identifiant: "bob", nom_complet: "Bob Mabiala", role: "operateur" },
  };

  /** One browser, two accounts taking turns on it; the server knows who sent each change. */
  function navigateurPartage() {
    const e = { reseau: true, refus403: new Set<string>(), recues: [] as Array<{ par: string; m: Record<string, unknown> }> };
    const qui = (entetes: Record<string, string>) => COMPTES[(entetes.Authorization ?? "").replace("Bearer ", "")];
    const s = serveurFactice({
      "GET /api/wifi/snapshot": (r) => {
        if (!e.reseau) return "reseau";
        const c = qui(r.entetes);
        return c ? { statut: 200, corps: { ok: true, compte: c, tables: { [VAC]: [] } } } : { statut: 401, corps: { ok: false } };
      },
      "POST /api/wifi/mutate": (r) => {
        if (!e.reseau) return "reseau";
        const c = qui(r.entetes)!;
        if (e.refus403.has(c.identifiant)) return { statut: 403, corps: { ok: false, erreur: "Refusé." } };
        e.recues.push({ par: c.identifiant, m: r.corps as Record<string, unknown> });
        return { statut: 200, corps: { ok: true } };
      },
      "POST /api/wifi/logout": () => ({ statut: 200, corps: { ok: true } }),
    });
    const client = new ClientWifi({ charger: s.charger, surConflits: () => undefined });
    const entrer = async (jeton: string) => {
      await client.connecte({ ok: true, token: jeton, compte: COMPTES[jeton], structure: {} } as never);
    };
    return { e, client, entrer };
  }
  const enFile = () => lireFile().map((m) => `${m.compte_id ?? "?"}:${m.record?.id ?? m.id}`);

  it("each change waits for the account that made it, and goes under that account's name only", async () => {
    const { e, client, entrer } = navigateurPartage();
    await entrer(J_AWA);
    e.reseau = false;
    await client.ecrire(upsert("de-awa"));
    await client.deconnecter();
    e.reseau = true;

    await entrer(J_BOB);
    expect(client.etat()).toMatchObject({ enAttente: 0 });
    expect(ids(client)).toEqual([]); // Awa's waiting change is not shown to Bob as done
    e.reseau = false;
    await client.ecrire(upsert("de-bob"));
    e.reseau = true;
    e.refus403.add("bob");
    await client.synchroniser(); // Bob's own change refused: it is done; Awa's is neither sent nor dropped
    expect(e.recues).toEqual([]);
    expect(enFile()).toEqual(["c-awa:de-awa"]);
    await client.deconnecter();

    await entrer(J_AWA);
    expect(client.etat().enAttente).toBe(1);
    await client.synchroniser();
    expect(e.recues.map((r) => `${r.par}:${(r.m.record as { id: string }).id}`)).toEqual(["awa:de-awa"]);
    expect(e.recues[0].m).not.toHaveProperty("compte_id");
    expect(lireFile()).toEqual([]);
  });

  it.each<[string, string, string[], string[]]>([
    // An earlier page's changes (no account): taken over by the next account that could have made them.
    ["an operator takes the upserts and leaves the deletion", J_BOB, ["bob:u1", "bob:u2"], ["?:d1"]],
    ["a manager takes them all", J_AWA, ["awa:u1", "awa:d1", "awa:u2"], []],
  ])("untagged changes of an earlier page: %s", async (_n, jeton, envoyees, restent) => {
    const { e, client, entrer } = navigateurPartage();
    const anciennes: Mutation[] = [
      { op_uuid: "1", type: "upsert", table: VAC, record: { id: "u1" } },
      { op_uuid: "2", type: "delete", table: VAC, id: "d1" },
      { op_uuid: "3", type: "upsert", table: VAC, record: { id: "u2" } },
    ];
    localStorage.setItem("kalixo-wifi-offline-queue", JSON.stringify(anciennes));
    await entrer(jeton);
    await client.synchroniser();
    expect(e.recues.map((r) => `${r.par}:${(r.m.record as { id: string } | undefined)?.id ?? r.m.id}`)).toEqual(envoyees);
    expect(enFile()).toEqual(restent);
  });
});

describe("the banner's Synchroniser", () => {
  it("says it runs, then when it ended or why it failed; later rounds keep the outcome current", async () => {
    const { client, e } = await connecte();
    expect(client.etat().synchro).toEqual({ etat: "repos" });
    e.reseau = false;
    await client.ecrire(upsert("n1"));
    const vus: string[] = [];
    const fin = client.abonner(() => vus.push(client.etat().synchro.etat));
    await client.synchroniserMaintenant();
    expect(vus[0]).toBe("en-cours");
    expect(client.etat().synchro).toEqual({ etat: "echec", message: "Échec de la synchronisation : Réseau Wi-Fi temporairement inaccessible." });

    e.reseau = true;
    await client.synchroniser(); // the 4-second round
    expect(client.etat().synchro).toEqual({ etat: "fait", heure: expect.stringMatching(/^\d{2}:\d{2}$/) });
    expect(client.etat().enAttente).toBe(0);
    fin();
    await client.deconnecter();
    expect(client.etat().synchro).toEqual({ etat: "repos" });
  });
});
