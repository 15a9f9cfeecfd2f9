import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  appliquerMarqueurs,
  ecrireCompte,
  ecrireEnregistrement,
  ecrireMeta,
  ecrireLignesTelles,
  ecrireParametre,
  enregistrerStructure,
  fermerBase,
  generationDonnees,
  lireLigne,
  lireMarqueurs,
  listerComptes,
  listerTable,
  restaurerTables,
  supprimerBase,
  supprimerEnregistrements,
  type Account,
  type Enregistrement,
} from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import type { NomCommande } from "../../socle/commun/hote";
import { ajouterJournal, derniersJournal, verifierJournal } from "../../socle/donnees/journal";
import { structureParDefaut } from "../../socle/registres/structure";
import { CycleEchange } from "./cycle-echange";
import { creerInvitation } from "./invitations";
import { MESSAGE_SANS_HOTE, basculerServeur, etatServeurRepos, normaliserEtatServeur, revoquerAppareil, type InvokeHote } from "./serveur";
import { CacheSnapshot, construireSnapshot, type MemoireSnapshot } from "./snapshot";

// Makes the journal entry of one record write fail (while `panne.active`), so that the write
// fails as a whole.
const panne = vi.hoisted(() => ({ active: true }));
vi.mock("../../socle/donnees/journal", async (original) => {
  const vrai = await original<typeof import("../../socle/donnees/journal")>();
  return {
    ...vrai,
    ajouterJournal: (...args: Parameters<typeof vrai.ajouterJournal>) =>
      panne.active && args[1] === "CREATION" && args[2].endsWith(":panne")
        ? Promise.reject(new Error("Quota dépassé"))
        : vrai.ajouterJournal(...args),
  };
});

const VAC = "vaccinations_bebe";
const T0 = Date.UTC(2026, 10, 18, 9, 30, 0);

const PROPRIETAIRE: Account = {
  id: "p1", identifiant: "maman", nom_affiche: "maman", nom_complet: "Maman K", role: "proprietaire",
  sel_hex: "00", pin_hash_hex: "hash-p", actif: true, cree_le: "t",
};

type Reponses = Partial<Record<NomCommande, (args: unknown) => unknown>>;

/** A fake host: answers from handlers, records every call. */
function hote(reponses: Reponses) {
  const appels: Array<{ commande: string; args: unknown }> = [];
  const invoke = (async (commande: NomCommande, args: unknown) => {
    appels.push({ commande, args });
    const f = reponses[commande];
    if (!f) throw new Error(`commande inattendue : ${commande}`);
    return f(args);
  }) as InvokeHote;
  return { invoke, appels };
}

const memoire: MemoireSnapshot = { structure: structureParDefaut(), invitations: [] };

function cycle(reponses: Reponses, rappels: Partial<ConstructorParameters<typeof CycleEchange>[0]> = {}) {
  const h = hote({ maj_snapshot_wifi: () => '{"ok":true,"revision":5}', ...reponses });
  const cache = new CacheSnapshot();
  const c = new CycleEchange({ invoke: h.invoke, cache, memoire: () => memoire, ...rappels });
  return { c, h, cache };
}

function tirage(mutations: unknown[], extra: object = {}) {
  return () => JSON.stringify({ comptes_maj: null, invitations_maj: null, mutations, revision: 7, sessions: [], ...extra });
}

/** A stored row as another device would hand it over. */
function enregistrement(id: string): Enregistrement {
  return { id, op_uuid: `op-${id}`, version_enregistrement: 1, cree_le: "2026-11-01T08:00:00.000Z", modifie_le: "2026-11-01T08:00:00.000Z", est_formation: false };
}

async function journal() {
  return (await derniersJournal(1000)).reverse().map((e) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`);
}

beforeEach(async () => {
  panne.active = true;
  await supprimerBase();
  let ms = T0;
  definirHorloge(() => (ms += 5));
  await ecrireCompte(PROPRIETAIRE);
});
afterEach(() => definirHorloge());

describe("snapshot", () => {
  it("holds the identity, every account, the invitations, the module tables without training rows and the markers", async () => {
    await ecrireEnregistrement(VAC, { id: "v1", nom_vaccin: "BCG" }, "maman");
    await ecrireEnregistrement(VAC, { id: "f1" }, "maman", true);
    await ecrireEnregistrement(VAC, { id: "v2" }, "maman");
    await supprimerEnregistrements(VAC, ["v2"], "maman");
    const sansMs = { ...creerInvitation({ id: "c", identifiant: "awa", nom_complet: "Awa" }, "http://h", T0, "123456"), expire_le_ms: undefined };
    await ecrireMeta("invitations_equipe", [sansMs]);
    const s = JSON.parse(await new CacheSnapshot().texte(memoire));
    expect(Object.keys(s)).toEqual(["app_nom", "app_version", "identifiant_paquet", "structure", "comptes", "invitations", "tables", "tombstones"]);
    expect(s).toMatchObject({ app_nom: "KALIXO Nidora Pro", app_version: "1.0.1", identifiant_paquet: "com.kalixo.nidora" });
    expect(s.structure).toEqual(structureParDefaut());
    expect(s.comptes).toEqual([PROPRIETAIRE]);
    expect(s.invitations[0].expire_le_ms).toBe(T0 + 900_000);
    expect(s.tables[VAC].map((r: { id: string }) => r.id)).toEqual(["v1"]);
    expect(Object.keys(s.tables)).toHaveLength(5);
    expect(s.tombstones).toEqual(await lireMarqueurs());
  });

  it("uses the page's own identity and invitations only while none is stored", async () => {
    const propre = { structure: { ...structureParDefaut(), nomOrganisme: "En mémoire" }, invitations: [{ code: "1" }] as never[] };
    let s = JSON.parse(await new CacheSnapshot().texte(propre));
    expect([s.structure.nomOrganisme, s.invitations]).toEqual(["En mémoire", [{ code: "1" }]]);
    await ecrireParametre("structure", { nomOrganisme: "Stockée" });
    await ecrireMeta("invitations_equipe", []);
    s = JSON.parse(await new CacheSnapshot().texte(propre));
    expect([s.structure.nomOrganisme, s.invitations]).toEqual(["Stockée", []]);
  });

  it("reads again only the parts whose store was written, and gives the same text as a full build", async () => {
    await ecrireEnregistrement(VAC, { id: "v1" }, "maman");
    const cache = new CacheSnapshot();
    const premier = await cache.texte(memoire);
    expect(premier).toBe(await construireSnapshot(memoire));
    expect(cache.partiesLues).toBe(9);
    expect(await cache.texte(memoire)).toBe(premier);
    await ajouterJournal("maman", "ARRET_WIFI_LOCAL", "serveur_lan", "arrete"); // the journal is not in it
    await cache.texte(memoire);
    expect([cache.constructions, cache.partiesLues]).toEqual([1, 9]);

    // write, then how many parts are read again (invitations and markers share `meta`)
    const ecritures: Array<[string, () => Promise<unknown>, number]> = [
      ["record", () => ecrireEnregistrement(VAC, { id: "n" }, "maman"), 1],
      ["delete", () => supprimerEnregistrements(VAC, ["n"], "maman"), 3],
      ["re-creation, marker dropped", () => ecrireEnregistrement(VAC, { id: "n" }, "maman"), 3],
      ["account", () => ecrireCompte({ ...PROPRIETAIRE, nom_complet: "Autre" }), 1],
      ["settings", () => ecrireParametre("structure", { nomOrganisme: "X" }), 1],
      ["meta", () => ecrireMeta("invitations_equipe", [{ code: "123456" }]), 2],
    ];
    let precedent = premier;
    for (const [nom, ecrire, parties] of ecritures) {
      const avant = [generationDonnees(), cache.partiesLues];
      await ecrire();
      expect(generationDonnees(), nom).toBeGreaterThan(avant[0]);
      const texte = await cache.texte(memoire);
      expect(texte, nom).not.toBe(precedent);
      expect(texte, nom).toBe(await construireSnapshot(memoire));
      expect(cache.partiesLues - avant[1], nom).toBe(parties);
      precedent = texte;
    }
    expect(cache.constructions).toBe(1 + ecritures.length);
    await cache.texte({ ...memoire });
    expect(cache.constructions).toBe(1 + ecritures.length);
    await cache.texte({ ...memoire, invitations: [] });
    expect(cache.constructions).toBe(2 + ecritures.length);
  });

  it("patches the module tables row by row and still gives the full build's text after a mix of writes", async () => {
    const BUD = "budget_depenses_bebe";
    for (const id of ["m", "c", "x"]) await ecrireEnregistrement(VAC, { id, nom_vaccin: `V-${id}` }, "maman");
    await ecrireEnregistrement(BUD, { id: "b1", libelle: "Couches" }, "maman");
    const cache = new CacheSnapshot();
    expect(await cache.texte(memoire)).toBe(await construireSnapshot(memoire));

    // write, and how many module rows the next build reads (null: not checked)
    const ecritures: Array<[string, () => Promise<unknown>, number | null]> = [
      ["creation sorting first", () => ecrireEnregistrement(VAC, { id: "a", nom_vaccin: "BCG" }, "maman"), 1],
      ["creation sorting last", () => ecrireEnregistrement(VAC, { id: "z" }, "maman"), 1],
      ["creation in between, other table too", async () => {
        await ecrireEnregistrement(VAC, { id: "d" }, "maman");
        await ecrireEnregistrement(BUD, { id: "b0", libelle: "Lait" }, "maman");
      }, 2],
      ["modification", () => ecrireEnregistrement(VAC, { id: "m", nom_vaccin: "ROR" }, "maman"), 1],
      ["same row twice", async () => {
        await ecrireEnregistrement(VAC, { id: "c", nom_vaccin: "1" }, "maman");
        await ecrireEnregistrement(VAC, { id: "c", nom_vaccin: "2" }, "maman");
      }, 1],
      ["training row stays out", () => ecrireEnregistrement(VAC, { id: "f" }, "maman", true), 1],
      ["row becomes training", () => ecrireEnregistrement(VAC, { id: "z", op_uuid: "o-z" }, "maman", true), 1],
      ["training row becomes real", () => ecrireEnregistrement(VAC, { id: "f", op_uuid: "o-f" }, "maman"), 1],
      ["delete with markers, unknown id too", () => supprimerEnregistrements(VAC, ["a", "absent"], "maman"), 2],
      ["delete in two tables", async () => {
        await supprimerEnregistrements(VAC, ["d"], "maman");
        await supprimerEnregistrements(BUD, ["b1"], "maman");
      }, 2],
      ["re-creation drops the marker", () => ecrireEnregistrement(VAC, { id: "a", nom_vaccin: "BCG 2" }, "maman"), 1],
      ["received markers", () => appliquerMarqueurs([{ table: VAC, id: "m", deleted_at: "t", deleted_by: "awa" }], "awa"), 1],
      ["rows stored as given", () => ecrireLignesTelles(VAC, [{ ...enregistrement("y"), nom_vaccin: "tel quel" }, enregistrement("b")]), 2],
      ["settings", () => enregistrerStructure({ ...structureParDefaut(), nomOrganisme: "Maison" }, "maman"), 0],
      ["accounts", () => ecrireCompte({ ...PROPRIETAIRE, id: "p2", identifiant: "papa" }), 0],
      ["invitations", () => ecrireMeta("invitations_equipe", [{ code: "654321" }]), 0],
      ["numeric key sorts before text", () => ecrireLignesTelles(VAC, [{ ...enregistrement("n"), id: 7 as unknown as string }]), 1],
      ["restore replaces whole tables", () => restaurerTables({ [VAC]: [enregistrement("r2"), enregistrement("r1")] }, "maman"), null],
      ["after the restore, one row again", () => ecrireEnregistrement(VAC, { id: "r0" }, "maman"), 1],
      ["nothing", async () => undefined, 0],
    ];
    for (const [nom, ecrire, lignes] of ecritures) {
      const avant = cache.lignesLues;
      await ecrire();
      expect(await cache.texte(memoire), nom).toBe(await construireSnapshot(memoire));
      if (lignes !== null) expect(cache.lignesLues - avant, nom).toBe(lignes);
    }
    const tables = JSON.parse(await cache.texte(memoire)).tables;
    expect(tables[VAC].map((r: { id: unknown }) => r.id)).toEqual(["r0", "r1", "r2"]);
    expect(tables[BUD].map((r: { id: unknown }) => r.id)).toEqual(["b0"]);
  });

  it("a take's text is the one it took, even when put together after later writes", async () => {
    await ecrireEnregistrement(VAC, { id: "m", nom_vaccin: "BCG" }, "maman");
    const cache = new CacheSnapshot();
    await cache.prendre(memoire);
    // Rows changed since the last take, then the take; more writes before its text is asked for.
    await ecrireEnregistrement(VAC, { id: "a", nom_vaccin: "ROR" }, "maman");
    await ecrireEnregistrement(VAC, { id: "m", nom_vaccin: "BCG 2" }, "maman");
    const attendu = await construireSnapshot(memoire);
    const prise = await cache.prendre(memoire);
    await ecrireEnregistrement(VAC, { id: "b", nom_vaccin: "Penta" }, "maman");
    await supprimerEnregistrements(VAC, ["m"], "maman");
    await cache.prendre(memoire);
    expect(prise.texte()).toBe(attendu);
    expect(prise.longueur).toBe(attendu.length);
    expect(await cache.texte(memoire)).toBe(await construireSnapshot(memoire));
  });

  it("reads everything again after the database was reopened", async () => {
    const cache = new CacheSnapshot();
    await cache.texte(memoire);
    fermerBase();
    await cache.texte(memoire);
    expect(cache.partiesLues).toBe(18);
  });
});

describe("exchange cycle", () => {
  it("applies each pulled change through the record write as its author, then pushes the snapshot", async () => {
    await ecrireEnregistrement(VAC, { id: "ancien" }, "maman");
    const surDonnees = vi.fn();
    const surServeur = vi.fn();
    const { c, h } = cycle(
      {
        tirer_mutations_wifi: tirage([
          { op_uuid: "o1", record: { id: "n1", nom_vaccin: "BCG", version_enregistrement: 1, op_uuid: "o1" }, table: VAC, type: "upsert", utilisateur: "awa" },
          { id: "ancien", op_uuid: "o2", table: VAC, type: "delete", utilisateur: "bob" },
          { op_uuid: "o3", record: { id: "n2" }, table: VAC, type: "upsert" },
        ], { sessions: [{ token: "t1", identifiant: "awa", device_label: "x", derniere_activite_ms: 1 }], revision: 12 }),
      },
      { surDonnees, surServeur },
    );
    expect(await c.executer()).toEqual({ appliquees: 3, refusees: 0 });
    expect(await lireLigne(VAC, "n1")).toMatchObject({ nom_vaccin: "BCG", op_uuid: "o1", version_enregistrement: 1 });
    expect(await lireLigne(VAC, "ancien")).toBeUndefined();
    expect((await journal()).slice(1)).toEqual([
      `awa CREATION ${VAC}:n1 version=1`,
      `bob SUPPRESSION_GROUPEE ${VAC} nb=1`,
      `collab_wifi CREATION ${VAC}:n2 version=1`,
    ]);
    expect(surDonnees).toHaveBeenCalledTimes(1);
    expect(surServeur).toHaveBeenCalledWith({ sessions: [expect.objectContaining({ token: "t1", identifiant: "awa" })], revision: 12 });
    expect(h.appels.map((a) => a.commande)).toEqual(["tirer_mutations_wifi", "maj_snapshot_wifi"]);
    const pousse = JSON.parse((h.appels[1].args as { snapshotJson: string }).snapshotJson);
    expect(pousse.tables[VAC].map((r: { id: string }) => r.id).sort()).toEqual(["n1", "n2"]);
  });

  it("a change already stored under the same operation id changes nothing", async () => {
    const r = await ecrireEnregistrement(VAC, { id: "r1", nom_vaccin: "A" }, "maman");
    const { c } = cycle({ tirer_mutations_wifi: tirage([{ op_uuid: r.op_uuid, record: { ...r, nom_vaccin: "B" }, table: VAC, type: "upsert", utilisateur: "awa" }]) });
    await c.executer();
    expect(await lireLigne(VAC, "r1")).toEqual(r);
    expect(await journal()).toHaveLength(1);
  });

  it("refuses changes to stores other than the five module tables, and journals each refusal", async () => {
    const { c } = cycle({
      tirer_mutations_wifi: tirage([
        { op_uuid: "a", record: { id: "x", identifiant: "pirate", role: "proprietaire", actif: true }, table: "comptes", type: "upsert", utilisateur: "awa" },
        { op_uuid: "b", record: { cle: "structure", id: "structure" }, table: "parametres", type: "upsert", utilisateur: "awa" },
        { op_uuid: "c", id: "j1", table: "journal", type: "delete", utilisateur: "awa" },
        { op_uuid: "d", record: { id: "ok1" }, table: VAC, type: "upsert", utilisateur: "awa" },
        { op_uuid: "e", table: VAC, type: "renommer", utilisateur: "awa" },
      ]),
    });
    expect(await c.executer()).toEqual({ appliquees: 1, refusees: 4 });
    expect((await listerComptes()).map((a) => a.identifiant)).toEqual(["maman"]);
    expect(await lireLigne(VAC, "ok1")).toBeDefined();
    expect((await journal()).filter((l) => l.includes("MUTATION_REFUSEE"))).toEqual([
      "awa MUTATION_REFUSEE comptes:x Table hors catalogue : comptes",
      "awa MUTATION_REFUSEE parametres:structure Table hors catalogue : parametres",
      "awa MUTATION_REFUSEE journal:j1 Table hors catalogue : journal",
      `awa MUTATION_REFUSEE ${VAC}: Type de mutation inconnu : renommer`,
    ]);
    expect((await verifierJournal()).intact).toBe(true);
  });

  it("a change that fails is skipped and journaled; the later ones still apply", async () => {
    const { c } = cycle({
      tirer_mutations_wifi: tirage([
        { op_uuid: "a", record: { id: "n1" }, table: VAC, type: "upsert", utilisateur: "awa" },
        { op_uuid: "b", record: "pas un objet", table: VAC, type: "upsert", utilisateur: "awa" },
        { op_uuid: "c", record: { id: "panne" }, table: VAC, type: "upsert", utilisateur: "awa" },
        { op_uuid: "d", record: { id: "n3" }, table: VAC, type: "upsert", utilisateur: "awa" },
      ]),
    });
    expect(await c.executer()).toEqual({ appliquees: 2, refusees: 2 });
    expect((await listerTable(VAC)).map((r) => r.id).sort()).toEqual(["n1", "n3"]);
    const refus = (await journal()).filter((l) => l.includes("MUTATION_REFUSEE"));
    expect(refus[0]).toBe(`awa MUTATION_REFUSEE ${VAC}: Enregistrement manquant.`);
    expect(refus[1]).toBe(`awa MUTATION_REFUSEE ${VAC}:panne Échec d'application : Quota dépassé`);
    expect(await lireLigne(VAC, "panne")).toBeUndefined();
  });

  it("takes only a first access from the server's accounts, and only forward statuses from its invitations", async () => {
    // The owner revoked Awa and made Bob a manager after Awa's first access reached the server.
    const awa: Account = { ...PROPRIETAIRE, id: "c2", identifiant: "awa", role: "operateur", premier_acces: true, sel_hex: "ancien", pin_hash_hex: "pin0", mot_de_passe_hash_hex: "mdp0" };
    const bob: Account = { ...PROPRIETAIRE, id: "c3", identifiant: "bob", role: "lecteur", premier_acces: false, mot_de_passe_hash_hex: "mdp-b" };
    await ecrireCompte({ ...awa, actif: false });
    await ecrireCompte({ ...bob, role: "gestionnaire" });
    const serveur = [
      { ...PROPRIETAIRE, pin_hash_hex: "ancien-pin-du-proprietaire" },
      { ...awa, actif: true, premier_acces: false, sel_hex: "neuf", pin_hash_hex: "pin1", mot_de_passe_hash_hex: "mdp1" },
      bob,
      { ...PROPRIETAIRE, id: "c9", identifiant: "inconnu" },
      { sans: "id" },
    ];
    // Invitations: A reserved on the server, B validated here by hand meanwhile, C made here since.
    const inv = (code: string, statut: string) => ({ ...creerInvitation({ id: "c2", identifiant: "awa", nom_complet: "Awa" }, "http://h", T0, code), statut });
    await ecrireMeta("invitations_equipe", [inv("333333", "active"), inv("222222", "consommee"), inv("111111", "active")]);
    const invitationsServeur = [inv("222222", "reservee"), inv("111111", "reservee"), inv("999999", "active"), "bruit"];
    const surComptes = vi.fn();
    const surInvitations = vi.fn();
    const { c } = cycle({ tirer_mutations_wifi: tirage([], { comptes_maj: serveur, invitations_maj: invitationsServeur }) }, { surComptes, surInvitations });
    await c.executer();
    const comptes = await listerComptes();
    expect(comptes.find((a) => a.id === "c2")).toEqual({ ...awa, actif: false, premier_acces: false, sel_hex: "neuf", pin_hash_hex: "pin1", mot_de_passe_hash_hex: "mdp1" });
    expect(comptes.find((a) => a.id === "c3")).toEqual({ ...bob, role: "gestionnaire" });
    expect(comptes.find((a) => a.id === "p1")).toEqual(PROPRIETAIRE);
    expect(comptes.map((a) => a.id).sort()).toEqual(["c2", "c3", "p1"]);
    expect(surComptes.mock.calls[0][0]).toHaveLength(3);
    const attendues = [inv("333333", "active"), inv("222222", "consommee"), inv("111111", "reservee")];
    expect(surInvitations).toHaveBeenCalledWith(attendues);
    expect(JSON.parse(await c.texteSnapshot()).invitations.map((i: { statut: string }) => i.statut)).toEqual(["active", "consommee", "reservee"]);
  });

  it("pushes on every round but builds the snapshot only when data changed", async () => {
    let lot: unknown[] = [];
    const { c, h, cache } = cycle({ tirer_mutations_wifi: () => tirage(lot)() });
    await c.executer();
    await c.executer();
    expect(h.appels.filter((a) => a.commande === "maj_snapshot_wifi")).toHaveLength(2);
    expect(cache.constructions).toBe(1);
    lot = [{ op_uuid: "a", record: { id: "n1" }, table: VAC, type: "upsert", utilisateur: "awa" }];
    await c.executer();
    expect(cache.constructions).toBe(2);
  });

  it("names an unchanged text by its token, and sends it whole when the host no longer knows it", async () => {
    let lot: unknown[] = [];
    let connu = true;
    const pousses: { snapshotJson: string; jeton?: string; memeTexteQue?: string }[] = [];
    const { c } = cycle({
      tirer_mutations_wifi: () => tirage(lot)(),
      maj_snapshot_wifi: (args) => {
        const a = args as (typeof pousses)[number];
        pousses.push(a);
        if (a.memeTexteQue && !connu) throw new Error("Instantané précédent introuvable : envoyez le texte complet.");
        return '{"ok":true,"revision":5}';
      },
    });
    await c.executer();
    await c.executer();
    const [entier, meme] = pousses;
    expect(JSON.parse(entier.snapshotJson).tables).toBeDefined();
    expect(entier.jeton).toBeTruthy();
    expect(meme).toEqual({ snapshotJson: "", memeTexteQue: entier.jeton });

    // A change: the new text goes whole, under a new token, and is then named by it.
    lot = [{ op_uuid: "a", record: { id: "n1" }, table: VAC, type: "upsert", utilisateur: "awa" }];
    await c.executer();
    lot = [];
    await c.executer();
    const [change, suivant] = pousses.slice(2);
    expect(JSON.parse(change.snapshotJson).tables[VAC].map((r: { id: string }) => r.id)).toContain("n1");
    expect(change.jeton).not.toBe(entier.jeton);
    expect(suivant).toEqual({ snapshotJson: "", memeTexteQue: change.jeton });

    // The host forgot it (restarted): refused, then the same text whole in the same round.
    connu = false;
    const bilan = await c.executer();
    expect(bilan?.erreur).toBeUndefined();
    const [refuse, renvoye] = pousses.slice(4);
    expect(refuse.memeTexteQue).toBe(change.jeton);
    expect(renvoye.snapshotJson).toBe(change.snapshotJson);
    expect(renvoye.jeton).toBeTruthy();
    expect(pousses).toHaveLength(6);
  });

  it("sends only the rows written since the host's copy, which patched with them is the whole text", async () => {
    const BUD = "budget_depenses_bebe";
    for (const id of ["m", "c", "x"]) await ecrireEnregistrement(VAC, { id, nom_vaccin: `V-${id}` }, "maman");
    await ecrireLignesTelles(BUD, Array.from({ length: 30 }, (_, i) => ({ ...enregistrement(`b${i + 10}`), libelle: `Achat ${i + 10}` })));
    // The host as far as the page can tell: the copy it holds under each token, patched the way
    // lan_server/exchange.cpp patches it.
    type Copie = { [cle: string]: unknown; tables: { [table: string]: Array<{ id: unknown }> } };
    const copies = new Map<string, Copie>();
    const envois: Array<{ genre: "entier" | "meme" | "delta"; delta?: { [cle: string]: unknown } }> = [];
    const { c, cache } = cycle({
      maj_snapshot_wifi: (args) => {
        const a = args as { snapshotJson: string; jeton?: string; memeTexteQue?: string };
        if (a.memeTexteQue) {
          envois.push({ genre: "meme" });
          if (!copies.has(a.memeTexteQue)) throw new Error("Instantané précédent introuvable : envoyez le texte complet.");
        } else {
          envois.push({ genre: "entier" });
          copies.clear();
          copies.set(a.jeton as string, JSON.parse(a.snapshotJson));
        }
        return '{"ok":true,"revision":5}';
      },
      maj_snapshot_delta_wifi: (args) => {
        const a = args as { base: string; jeton: string; deltaJson: string };
        const delta = JSON.parse(a.deltaJson);
        envois.push({ genre: "delta", delta });
        const copie = copies.get(a.base);
        if (!copie) return '{"ok":false,"revision":5,"texte_complet":true}';
        for (const [cle, v] of Object.entries(delta)) if (cle !== "tables") copie[cle] = v;
        for (const [table, d] of Object.entries(delta.tables ?? {}) as Array<[string, { lignes: Array<[number, { id: unknown }]>; supprimees: unknown[]; taille: number }]>) {
          const supprimees = new Set(d.supprimees);
          const lignes = (copie.tables[table] ?? []).filter((r) => !supprimees.has(r.id));
          for (const [i, r] of d.lignes) {
            if (lignes[i]?.id === r.id) lignes[i] = r;
            else lignes.splice(i, 0, r);
          }
          expect(lignes.length).toBe(d.taille);
          copie.tables[table] = lignes;
        }
        copies.clear();
        copies.set(a.jeton, copie);
        return '{"ok":true,"revision":6}';
      },
    });
    await c.pousserSnapshot();
    expect(envois.map((e) => e.genre)).toEqual(["entier"]);

    // write; then how the snapshot went: the delta's parts and its rows (table:key), or "entier"/"meme"
    const ecritures: Array<[string, () => Promise<unknown>, string[] | "entier" | "meme"]> = [
      ["creation sorting first", () => ecrireEnregistrement(VAC, { id: "a", nom_vaccin: "BCG" }, "maman"), [`${VAC}:a`]],
      ["creation sorting last, and one in between in another table", async () => {
        await ecrireEnregistrement(VAC, { id: "z" }, "maman");
        await ecrireEnregistrement(BUD, { id: "b25a", libelle: "Lait" }, "maman");
      }, [`${BUD}:b25a`, `${VAC}:z`]],
      ["modification", () => ecrireEnregistrement(VAC, { id: "m", nom_vaccin: "ROR" }, "maman"), [`${VAC}:m`]],
      ["same row twice", async () => {
        await ecrireEnregistrement(VAC, { id: "c", nom_vaccin: "1" }, "maman");
        await ecrireEnregistrement(VAC, { id: "c", nom_vaccin: "2" }, "maman");
      }, [`${VAC}:c`]],
      ["created then deleted before the push", async () => {
        await ecrireEnregistrement(VAC, { id: "e" }, "maman");
        await supprimerEnregistrements(VAC, ["e"], "maman");
      }, ["tombstones"]],
      ["training row stays out (the text is the same)", () => ecrireEnregistrement(VAC, { id: "f" }, "maman", true), "meme"],
      ["row becomes training", () => ecrireEnregistrement(VAC, { id: "z", op_uuid: "o-z" }, "maman", true), [`${VAC}:-z`]],
      ["delete in two tables, unknown id too", async () => {
        await supprimerEnregistrements(VAC, ["a", "absent"], "maman");
        await supprimerEnregistrements(BUD, ["b10"], "maman");
      }, ["tombstones", `${BUD}:-b10`, `${VAC}:-a`]],
      ["re-creation drops the marker", () => ecrireEnregistrement(VAC, { id: "a", nom_vaccin: "BCG 2" }, "maman"), ["tombstones", `${VAC}:a`]],
      ["settings", () => enregistrerStructure({ ...structureParDefaut(), nomOrganisme: "Maison" }, "maman"), ["structure"]],
      ["accounts and invitations", async () => {
        await ecrireCompte({ ...PROPRIETAIRE, id: "p2", identifiant: "papa" });
        await ecrireMeta("invitations_equipe", [{ code: "654321" }]);
      }, ["comptes", "invitations"]],
      ["nothing", async () => undefined, "meme"],
      ["numeric key: the text goes whole", () => ecrireLignesTelles(VAC, [{ ...enregistrement("n"), id: 7 as unknown as string }]), "entier"],
      ["restore replaces whole tables", () => restaurerTables({ [VAC]: [enregistrement("r2"), enregistrement("r1")] }, "maman"), "entier"],
      ["after the restore, one row again", () => ecrireEnregistrement(VAC, { id: "r0" }, "maman"), [`${VAC}:r0`]],
    ];
    for (const [nom, ecrire, attendu] of ecritures) {
      envois.length = 0;
      await ecrire();
      const assemblages = cache.assemblages;
      await c.pousserSnapshot();
      const [envoi] = envois;
      expect(envois.map((e) => e.genre), nom).toEqual([attendu === "entier" || attendu === "meme" ? attendu : "delta"]);
      // Megabytes with a family archive: the whole text is put together only to be sent whole.
      expect(cache.assemblages - assemblages, nom).toBe(attendu === "entier" ? 1 : 0);
      if (envoi.delta) {
        const { tables, ...parties } = envoi.delta as { tables?: { [t: string]: { lignes: Array<[number, { id: string }]>; supprimees: string[] } } };
        const cles = Object.entries(tables ?? {}).flatMap(([t, d]) => [...d.lignes.map(([, r]) => `${t}:${r.id}`), ...d.supprimees.map((id) => `${t}:-${id}`)]);
        expect([...Object.keys(parties), ...cles].sort(), nom).toEqual([...attendu].sort());
      }
      expect([...copies.values()], nom).toEqual([JSON.parse(await construireSnapshot(memoire))]);
    }

    // The host lost its copy (restarted): it asks for the whole text, which goes in the same round.
    copies.clear();
    envois.length = 0;
    await ecrireEnregistrement(VAC, { id: "r3" }, "maman");
    await c.pousserSnapshot();
    expect(envois.map((e) => e.genre)).toEqual(["delta", "entier"]);
    expect([...copies.values()]).toEqual([JSON.parse(await construireSnapshot(memoire))]);
    envois.length = 0;
    await ecrireEnregistrement(VAC, { id: "r4" }, "maman");
    await c.pousserSnapshot();
    expect(envois.map((e) => e.genre)).toEqual(["delta"]);
    expect([...copies.values()]).toEqual([JSON.parse(await construireSnapshot(memoire))]);
  }, 30_000);

  it("never overlaps, and a failing round ends quietly", async () => {
    let liberer: () => void = () => undefined;
    const { c, h } = cycle({ tirer_mutations_wifi: () => new Promise((ok) => (liberer = () => ok(tirage([])()))) });
    const premier = c.executer();
    expect(await c.executer()).toBeNull();
    liberer();
    expect(await premier).toEqual({ appliquees: 0, refusees: 0 });
    expect(h.appels.filter((a) => a.commande === "tirer_mutations_wifi")).toHaveLength(1);

    const panne = cycle({ tirer_mutations_wifi: () => Promise.reject(new Error("pont fermé")) });
    expect(await panne.c.executer()).toEqual({ appliquees: 0, refusees: 0, erreur: "pont fermé" });
    expect(panne.h.appels.map((a) => a.commande)).toEqual(["tirer_mutations_wifi"]);
  });

  it("runs every 2 s once started, and stops", async () => {
    vi.useFakeTimers();
    try {
      const { c, h } = cycle({ tirer_mutations_wifi: tirage([]) });
      c.demarrer();
      c.demarrer();
      await vi.advanceTimersByTimeAsync(4100);
      c.arreter();
      await vi.advanceTimersByTimeAsync(4000);
      expect(h.appels.filter((a) => a.commande === "tirer_mutations_wifi")).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("hand-over kept by the host until acknowledged", () => {
  /** A host that keeps every change until the page names its mark, as the LAN server does. */
  function hoteQuiGarde(file: Array<{ [cle: string]: unknown }>) {
    let debut = 0;
    const acquits: number[] = [];
    const reponses: Reponses = {
      tirer_mutations_wifi: (args) => {
        expect(args).toEqual({ conserver: true });
        return JSON.stringify({ accuse: debut + file.length, comptes_maj: null, invitations_maj: null, mutations: file, revision: 7, sessions: [] });
      },
      acquitter_mutations_wifi: (args) => {
        const { accuse } = args as { accuse: number };
        acquits.push(accuse);
        const n = Math.max(0, Math.min(accuse - debut, file.length));
        file.splice(0, n);
        debut += n;
        return JSON.stringify({ en_attente: file.length, ok: true });
      },
    };
    return { reponses, acquits, file };
  }
  const creation = (op: string, id: string) => ({ op_uuid: op, record: { id, nom_vaccin: op }, table: VAC, type: "upsert", utilisateur: "awa" });

  it("a page reloaded before acknowledging gets the same batch again and writes each change once", async () => {
    const h = hoteQuiGarde([creation("o1", "n1"), { id: "n1", op_uuid: "o2", table: VAC, type: "delete", utilisateur: "awa" }, creation("o3", "n3")]);
    // The web process dies between writing the batch and acknowledging it.
    const mourante = cycle({ ...h.reponses, acquitter_mutations_wifi: () => Promise.reject(new Error("processus web terminé")) });
    expect((await mourante.c.executer())?.erreur).toBe("processus web terminé");
    expect(h.file).toHaveLength(3);

    fermerBase(); // the reload: a new page, a new cycle, the same database
    const { c } = cycle(h.reponses);
    expect(await c.executer()).toEqual({ appliquees: 3, refusees: 0 });
    expect(h.acquits).toEqual([3]);
    expect(h.file).toEqual([]);
    expect(await lireLigne(VAC, "n1")).toBeUndefined();
    expect(await lireLigne(VAC, "n3")).toMatchObject({ op_uuid: "o3", version_enregistrement: 1 });
    // n3 was written once; the record created then deleted ends deleted again.
    expect((await journal()).filter((l) => l.includes(":n3"))).toEqual([`awa CREATION ${VAC}:n3 version=1`]);
  });

  it("a database failure leaves that change and the later ones on the host for the next round", async () => {
    const h = hoteQuiGarde([creation("o1", "n1"), creation("o2", "panne"), creation("o3", "n3")]);
    const { c, h: appels } = cycle(h.reponses);
    expect(await c.executer()).toEqual({ appliquees: 1, refusees: 0, reportees: 2 });
    expect(h.acquits).toEqual([1]);
    expect(h.file.map((m) => m.op_uuid)).toEqual(["o2", "o3"]);
    expect(await lireLigne(VAC, "n3")).toBeUndefined();
    expect(appels.appels.at(-1)?.commande).toBe("maj_snapshot_wifi");

    panne.active = false;
    expect(await c.executer()).toEqual({ appliquees: 2, refusees: 0 });
    expect(h.file).toEqual([]);
    expect((await listerTable(VAC)).map((r) => r.id).sort()).toEqual(["n1", "n3", "panne"]);
    expect((await journal()).some((l) => l.includes("MUTATION_REFUSEE"))).toBe(false);
    // Nothing new: no acknowledgement.
    await c.executer();
    expect(h.acquits).toEqual([1, 3]);
  });

  it("a change made against an older version than the owner's row goes to the conflict dialogue", async () => {
    await ecrireEnregistrement(VAC, { id: "r1", nom_vaccin: "Maître", est_exemple: true }, "maman");
    const ligne = await ecrireEnregistrement(VAC, { id: "r1", nom_vaccin: "Maître modifié" }, "maman"); // v2, made after the server's copy
    await ecrireEnregistrement(VAC, { id: "r2", nom_vaccin: "Ex", est_exemple: true }, "maman");
    const telephone = { id: "r1", nom_vaccin: "Téléphone", version_enregistrement: 2, op_uuid: "o1" };
    const h = hoteQuiGarde([
      { base_version: 1, op_uuid: "o1", record: telephone, table: VAC, type: "upsert", utilisateur: "awa" },
      { base_version: 1, op_uuid: "o2", record: { id: "r2", nom_vaccin: "Ex modifié", version_enregistrement: 2, op_uuid: "o2" }, table: VAC, type: "upsert", utilisateur: "awa" },
      creation("o3", "n3"),
    ]);
    const surConflits = vi.fn();
    const { c } = cycle(h.reponses, { surConflits });
    expect(await c.executer()).toEqual({ appliquees: 2, refusees: 0, conflits: 1 });
    expect(surConflits).toHaveBeenCalledWith([{ table: VAC, id: "r1", local: ligne, distant: telephone, source: "wifi" }]);
    expect(await lireLigne(VAC, "r1")).toEqual(ligne);
    // Same base as the owner's row: written, and an example edited by a collaborator is a real record.
    expect(await lireLigne(VAC, "r2")).toMatchObject({ nom_vaccin: "Ex modifié", version_enregistrement: 2, est_exemple: false });
    expect(await lireLigne(VAC, "n3")).toMatchObject({ version_enregistrement: 1, est_exemple: false });
    // Handed to the dialogue, the change leaves the host.
    expect(h.file).toEqual([]);
  });

  it("a change already written is no conflict when it comes again", async () => {
    const change = { base_version: 1, op_uuid: "o1", record: { id: "r1", nom_vaccin: "Téléphone", op_uuid: "o1" }, table: VAC, type: "upsert", utilisateur: "awa" };
    await ecrireEnregistrement(VAC, { id: "r1", nom_vaccin: "Maître" }, "maman");
    await ecrireEnregistrement(VAC, { ...change.record, est_exemple: false }, "awa"); // written before a reload: v2
    const surConflits = vi.fn();
    const { c } = cycle(hoteQuiGarde([change]).reponses, { surConflits });
    expect(await c.executer()).toEqual({ appliquees: 1, refusees: 0 });
    expect(surConflits).not.toHaveBeenCalled();
    expect(await lireLigne(VAC, "r1")).toMatchObject({ nom_vaccin: "Téléphone", version_enregistrement: 2 });
  });
});

describe("server toggle and device revocation", () => {
  const demarre = JSON.stringify({ actif: true, ip: "192.168.1.20", port: 47820, revision: 2, sessions: [], url_base: "http://192.168.1.20:47820" });

  it("without the host only says how to share", async () => {
    const h = hote({});
    expect(await basculerServeur(etatServeurRepos(), { hote: false, invoke: h.invoke, utilisateur: "maman", snapshot: async () => "{}" })).toEqual({ message: MESSAGE_SANS_HOTE });
    expect(h.appels).toEqual([]);
  });

  it("starts with a snapshot on port 47820, then stops; both journaled", async () => {
    const h = hote({ demarrer_serveur_wifi: () => demarre, arreter_serveur_wifi: () => null });
    const ctx = { hote: true, invoke: h.invoke, utilisateur: "maman", snapshot: async () => '{"s":1}' };
    const a = await basculerServeur(etatServeurRepos(), ctx);
    expect(a.message).toBe("Partage Wi-Fi local actif sur http://192.168.1.20:47820. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.");
    expect(a.etat).toMatchObject({ actif: true, url_base: "http://192.168.1.20:47820" });
    expect(h.appels[0]).toEqual({ commande: "demarrer_serveur_wifi", args: { port: 47820, snapshotJson: '{"s":1}' } });
    const b = await basculerServeur(a.etat!, ctx);
    expect(b).toEqual({ etat: etatServeurRepos(), message: "Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter." });
    expect((await journal()).slice(-2)).toEqual(["maman DEMARRAGE_WIFI_LOCAL http://192.168.1.20:47820 actif", "maman ARRET_WIFI_LOCAL serveur_lan arrete"]);
  });

  it("reports a failed start", async () => {
    const h = hote({ demarrer_serveur_wifi: () => Promise.reject(new Error("Impossible d'ouvrir le port Wi-Fi local : occupé")) });
    const r = await basculerServeur(etatServeurRepos(), { hote: true, invoke: h.invoke, utilisateur: "", snapshot: async () => "{}" });
    expect(r).toEqual({ message: "Impossible de basculer le serveur Wi-Fi local : Impossible d'ouvrir le port Wi-Fi local : occupé" });
  });

  it("revokes one device; a failing host changes nothing", async () => {
    const session = { token: "abcdef0123456789", identifiant: "awa", nom_complet: "Awa", role: "operateur", device_label: "iPhone / iPad", derniere_activite_ms: 0 };
    const h = hote({ revoquer_session_wifi: () => null });
    expect(await revoquerAppareil(session, h.invoke, "maman")).toBe("Appareil « awa (iPhone / iPad) » déconnecté et révoqué immédiatement.");
    expect(h.appels).toEqual([{ commande: "revoquer_session_wifi", args: { token: "abcdef0123456789" } }]);
    expect((await journal()).at(-1)).toBe("maman REVOCATION_APPAREIL_WIFI awa (iPhone / iPad) abcdef0123");
    expect(await revoquerAppareil(session, hote({}).invoke, "maman")).toBeNull();
    expect(await journal()).toHaveLength(1);
  });

  it("reads a status text field by field", () => {
    expect(normaliserEtatServeur("pas du json")).toEqual(etatServeurRepos());
    expect(normaliserEtatServeur('{"actif":true,"port":"x","sessions":[{"token":"t"},3]}')).toMatchObject({ actif: true, port: 47820, sessions: [{ token: "t", identifiant: "" }] });
  });
});
