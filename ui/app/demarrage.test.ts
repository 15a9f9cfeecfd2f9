// @vitest-environment jsdom
// The start-up reads: what they bring back on each side, what a failing host leaves at rest, and
// the hand-over of reads started ahead of the interface.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ecrireCompte, ecrireEnregistrement, ecrireMeta, ecrireStructure, supprimerBase, type Account } from "../socle/donnees/db";
import { CATALOGUE } from "../socle/registres/catalogue";
import { structureParDefaut } from "../socle/registres/structure";
import { CLE_SESSION_UID } from "../socle/commun/stockage";
import { lancerLecturesDemarrage, lecturesDemarrageArrivees, lecturesDemarrageFinies, lireDemarrage, prendreLecturesDemarrage } from "./demarrage";

// The record counts can be held back (never answered) to see what waits for them.
const comptages = vi.hoisted(() => ({ retenus: false }));
vi.mock("../socle/donnees/comptages", async (importOriginal) => {
  const vrai = await importOriginal<typeof import("../socle/donnees/comptages")>();
  return { compterModules: () => (comptages.retenus ? new Promise<never>(() => undefined) : vrai.compterModules()) };
});

const proprietaire: Account = {
  id: "a1",
  identifiant: "awa",
  nom_affiche: "awa",
  nom_complet: "Awa Diallo",
  role: "proprietaire",
  sel_hex: "00112233445566778899aabbccddeeff",
  pin_hash_hex: "0".repeat(64),
  actif: true,
  cree_le: "2026-11-18T09:30:00.000Z",
};

/** A host whose "etat_serveur_wifi" answers `reponse` (a host reply line); the calls are counted. */
function hote(reponse: string): { appels: () => number } {
  let appels = 0;
  (globalThis as Record<string, unknown>).webkit = {
    messageHandlers: {
      kalixo: {
        postMessage: async (m: { cmd: string }) => {
          if (m.cmd === "etat_serveur_wifi") appels++;
          return reponse;
        },
      },
    },
  };
  return { appels: () => appels };
}

const ETAT_ACTIF = JSON.stringify({ actif: true, ip: "192.168.1.20", port: 8787, url_base: "http://192.168.1.20:8787", sessions: [], revision: 3 });

beforeEach(async () => {
  await supprimerBase();
});
afterEach(() => {
  comptages.retenus = false;
  sessionStorage.clear();
  delete (globalThis as Record<string, unknown>).webkit;
  vi.unstubAllGlobals();
  window.history.replaceState({}, "", "/");
});

describe("owner's page", () => {
  it.each<[string, boolean]>([
    ["this tab's session is still open (the home screen shows them)", true],
    ["the first screen is the lock screen", false],
  ])("brings the accounts, settings, invitations and counts (training records left out) in one go when %s", async (_n, ouverte) => {
    const [m1, m2] = CATALOGUE;
    await ecrireCompte(proprietaire);
    await ecrireStructure({ ...structureParDefaut(), nomOrganisme: "Crèche Soleil" });
    await ecrireMeta("invitations_equipe", [{ code: "123456" }]);
    await ecrireEnregistrement(m1.table, {}, "awa");
    await ecrireEnregistrement(m1.table, {}, "awa", true);
    await ecrireEnregistrement(m2.table, {}, "awa");
    await ecrireEnregistrement(m2.table, {}, "awa");
    hote(JSON.stringify({ ok: true, valeur: ETAT_ACTIF }));
    if (ouverte) sessionStorage.setItem(CLE_SESSION_UID, proprietaire.id);

    const lues = await lireDemarrage();

    if (lues.estSecondaire) throw new Error("owner's page taken for a collaborator's");
    expect(lues.comptes.map((c) => c.id)).toEqual(["a1"]);
    expect(lues.structure.nomOrganisme).toBe("Crèche Soleil");
    expect(lues.invitations).toEqual([{ code: "123456" }]);
    const attendus = { [m1.id]: 1, [m2.id]: 2 };
    if (ouverte) {
      expect(lues.compteurs).toMatchObject(attendus);
      expect(lues.compteursEnCours).toBeNull();
    } else {
      expect(lues.compteurs).toBeNull();
      expect(await lues.compteursEnCours).toMatchObject(attendus);
    }
    expect(lues.etatServeur).toMatchObject({ actif: true, port: 8787, revision: 3 });
    expect(performance.getEntriesByName("kalixo:database-read").length).toBeGreaterThan(0);
    expect(performance.getEntriesByName("kalixo:boot-done").length).toBeGreaterThan(0);
  });

  it.each<[string, string | null, string]>([
    ["the lock screen", null, "lues"],
    ["the first-start wizard (no account yet)", null, "lues"],
    ["the home screen of a session still open in this tab", proprietaire.id, "en attente"],
  ])("%s waits for the record counts only if it shows them", async (ecran, session, attendu) => {
    if (!ecran.includes("wizard")) await ecrireCompte(proprietaire);
    if (session) sessionStorage.setItem(CLE_SESSION_UID, session);
    comptages.retenus = true;
    const issue = await Promise.race([lireDemarrage().then(() => "lues"), new Promise((r) => setTimeout(() => r("en attente"), 300))]);
    expect(issue).toBe(attendu);
  });

  it.each<[string, string | null]>([
    ["the host refuses", JSON.stringify({ ok: false, erreur: "Serveur indisponible" })],
    ["the host answers something unreadable", "pas du JSON"],
    ["there is no host (a browser)", null],
  ])("leaves the server status at rest when %s, and still starts", async (_n, reponse) => {
    if (reponse !== null) hote(reponse);
    const lues = await lireDemarrage();
    if (lues.estSecondaire) throw new Error("owner's page taken for a collaborator's");
    expect(lues.etatServeur).toBeNull();
    expect(lues.comptes).toEqual([]);
    expect(lues.structure).toEqual(structureParDefaut());
  });
});

it("a collaborator's page reads nothing of the local database", async () => {
  window.history.replaceState({}, "", "/rejoindre-equipe?invite=654321");
  vi.stubGlobal("fetch", async () => new Response(JSON.stringify({ mode_principal: true, structure_nom: "Crèche" }), { headers: { "content-type": "application/json" } }));
  await ecrireCompte(proprietaire);
  performance.clearMarks("kalixo:database-read");

  const lues = await lireDemarrage();

  expect(lues).toMatchObject({ estSecondaire: true, detection: { inviteParam: "654321", structure_nom: "Crèche" } });
  expect(performance.getEntriesByName("kalixo:database-read")).toEqual([]);
});

describe("reads started ahead of the interface", () => {
  it("are started once, handed over once, and a later taking reads afresh", async () => {
    const h = hote(JSON.stringify({ ok: true, valeur: ETAT_ACTIF }));
    lancerLecturesDemarrage();
    lancerLecturesDemarrage();
    const avant = prendreLecturesDemarrage();
    expect(h.appels()).toBe(0); // nothing asked yet beyond the page's own detection
    const premieres = await avant;
    expect(h.appels()).toBe(1);
    await ecrireCompte(proprietaire);

    const suivantes = await prendreLecturesDemarrage();

    expect(h.appels()).toBe(2);
    expect(premieres.estSecondaire === false && premieres.comptes).toEqual([]);
    expect(suivantes.estSecondaire === false && suivantes.comptes.map((c) => c.id)).toEqual(["a1"]);
  });

  it("keep a failure for whoever takes them, not as an unhandled rejection", async () => {
    vi.spyOn(indexedDB, "open").mockImplementation(() => {
      throw new Error("stockage refusé");
    });
    try {
      lancerLecturesDemarrage();
      await new Promise((r) => setTimeout(r, 20));
      await expect(prendreLecturesDemarrage()).rejects.toThrow();
    } finally {
      vi.restoreAllMocks();
    }
  });

  it("are awaited before the interface mounts: over only once the reads are, and still handed over", async () => {
    const h = hote(JSON.stringify({ ok: true, valeur: ETAT_ACTIF }));
    await ecrireCompte(proprietaire);
    performance.clearMarks("kalixo:boot-done");
    lancerLecturesDemarrage();
    let finies = false;
    const attente = lecturesDemarrageFinies().then(() => {
      finies = true;
    });
    await Promise.resolve();
    expect(finies).toBe(false);
    expect(lecturesDemarrageArrivees()).toBeNull();

    await attente;

    expect(performance.getEntriesByName("kalixo:boot-done").length).toBeGreaterThan(0);
    const arrivees = lecturesDemarrageArrivees();
    expect(arrivees?.estSecondaire === false && arrivees.comptes.map((c) => c.id)).toEqual(["a1"]);
    const lues = await prendreLecturesDemarrage();
    expect(lues).toBe(arrivees);
    expect(lecturesDemarrageArrivees()).toBeNull();
    expect(h.appels()).toBe(1);
  });

  it("are awaited without a rejection when they fail, the failure staying for the session", async () => {
    vi.spyOn(indexedDB, "open").mockImplementation(() => {
      throw new Error("stockage refusé");
    });
    try {
      lancerLecturesDemarrage();
      await expect(lecturesDemarrageFinies()).resolves.toBeUndefined();
      expect(lecturesDemarrageArrivees()).toBeNull();
      await expect(prendreLecturesDemarrage()).rejects.toThrow();
    } finally {
      vi.restoreAllMocks();
    }
  });

  it("leave nothing to wait for when none were started (a collaborator's browser)", async () => {
    const h = hote(JSON.stringify({ ok: true, valeur: ETAT_ACTIF }));
    await expect(lecturesDemarrageFinies()).resolves.toBeUndefined();
    expect(h.appels()).toBe(0);
  });
});
