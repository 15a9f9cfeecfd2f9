// @vitest-environment jsdom
import { createDecipheriv, pbkdf2Sync } from "node:crypto";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { base, ecrireEnregistrement, supprimerBase, type ResultatRestauration } from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import { ETAPES_RETOUR, FournisseurRetour, PileRetour, demanderRetour } from "../../socle/commun/retour";
import { structureParDefaut } from "../../socle/registres/structure";
import { chiffrerSauvegarde, serialiserEnveloppe } from "./chiffrement";
import { SauvegardeChiffree } from "./SauvegardeChiffree";

const sauver = vi.hoisted(() => ({ appels: [] as { nomFichier: string; typeMedia: string; contenuBase64: string; ouvrirApres: boolean }[], echec: false }));
vi.mock("../../socle/commun/enregistrer-fichier", async (original) => {
  const vrai = await original<typeof import("../../socle/commun/enregistrer-fichier")>();
  return {
    ...vrai,
    enregistrerFichier: async (d: (typeof sauver.appels)[number]) => {
      sauver.appels.push(d);
      return sauver.echec
        ? { ok: false, message: "Échec d'enregistrement Windows : disque plein" }
        : { ok: true, chemin: `C:\\Docs\\${d.nomFichier}`, message: `Fichier enregistré dans : C:\\Docs\\${d.nomFichier}` };
    },
  };
});

// Each backup or restore runs 600 000 PBKDF2 iterations: allow for a busy machine.
vi.setConfig({ testTimeout: 60_000 });

const PHRASE = "phrase du carnet";
const VAC = "vaccinations_bebe";

function monter(structure = { ...structureParDefaut(), nomOrganisme: "Famille Okemba" }) {
  const messages: [string, string][] = [];
  const restaurees: ResultatRestauration[] = [];
  const fermetures: ((() => void) | null)[] = [];
  const vue = render(
    <SauvegardeChiffree
      structure={structure}
      utilisateur="awa"
      onMessage={(t, g) => messages.push([t, g])}
      onRestauree={(r) => restaurees.push(r)}
      onDialogueChange={(f) => fermetures.push(f)}
    />,
  );
  const fichier = vue.container.querySelector<HTMLInputElement>('input[type="file"]')!;
  return { messages, restaurees, fermetures, fichier };
}

function dialogue(titre: string) {
  return screen.getByRole("dialog", { name: titre });
}

/** Types the pass phrase, and in export mode its confirmation (the same unless told). */
function saisir(valeur: string, confirmation = valeur) {
  fireEvent.change(screen.getByLabelText(/^Phrase secrète/), { target: { value: valeur } });
  const confirmer = screen.queryByLabelText(/^Confirmer la phrase secrète/);
  if (confirmer) fireEvent.change(confirmer, { target: { value: confirmation } });
}

async function choisir(fichier: HTMLInputElement, texte: string) {
  const f = new File([texte], "ndr-sauvegarde-1.kalixo.json", { type: "application/json" });
  Object.defineProperty(fichier, "files", { value: [f], configurable: true });
  fireEvent.change(fichier);
  return screen.findByRole("dialog", { name: "Restaurer une sauvegarde chiffrée" });
}

beforeEach(async () => {
  await supprimerBase();
  sauver.appels = [];
  sauver.echec = false;
  let ms = Date.UTC(2026, 10, 18, 9, 30, 0);
  definirHorloge(() => (ms += 3));
});
afterEach(() => {
  cleanup();
  definirHorloge();
});

describe("export dialogue", () => {
  it("refuses a short pass phrase, clears the error on typing, then saves a file Node can decrypt", async () => {
    await ecrireEnregistrement(VAC, { id: "v1", code_vaccin: "VAC-1" }, "awa");
    await ecrireEnregistrement(VAC, { id: "v2", code_vaccin: "VAC-ENTR" }, "awa", true);
    const m = monter();
    fireEvent.click(screen.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }));
    const d = dialogue("Exporter une sauvegarde chiffrée");
    expect(within(d).getByText(/Chiffrement local AES-256-GCM \(PBKDF2 600 000 itérations\)/)).toBeTruthy();
    expect(within(d).getByLabelText(/^Phrase secrète/).getAttribute("type")).toBe("password");
    expect(within(d).getByLabelText(/^Phrase secrète/).getAttribute("placeholder")).toBe("6 caractères minimum");
    expect(m.fermetures.at(-1)).toBeTypeOf("function");

    saisir("abcde");
    fireEvent.click(within(d).getByRole("button", { name: "Chiffrer et enregistrer" }));
    expect(within(d).getByRole("alert").textContent).toBe("La phrase secrète doit contenir au moins 6 caractères.");
    saisir("abcde ");
    expect(within(d).queryByRole("alert")).toBeNull();
    expect(within(d).getByLabelText(/^Confirmer la phrase secrète/).getAttribute("type")).toBe("password");
    for (const autre of ["", `${PHRASE} `, PHRASE.slice(0, -1)]) {
      saisir(PHRASE, autre);
      fireEvent.click(within(d).getByRole("button", { name: "Chiffrer et enregistrer" }));
      expect(within(d).getByRole("alert").textContent).toBe("Les deux phrases secrètes ne correspondent pas.");
    }
    expect(sauver.appels).toEqual([]);
    saisir(PHRASE);
    fireEvent.click(within(d).getByRole("button", { name: "Chiffrer et enregistrer" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull(), { timeout: 50_000 });

    expect(sauver.appels).toHaveLength(1);
    const appel = sauver.appels[0];
    expect(appel).toMatchObject({ typeMedia: "application/json", ouvrirApres: false });
    expect(appel.nomFichier).toMatch(/^ndr-sauvegarde-\d{13}\.kalixo\.json$/);
    expect(m.messages).toEqual([[`Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : C:\\Docs\\${appel.nomFichier}`, "info"]]);
    expect(m.fermetures.at(-1)).toBeNull();

    const env = JSON.parse(Buffer.from(appel.contenuBase64, "base64").toString("utf8"));
    const cle = pbkdf2Sync(Buffer.from(PHRASE, "utf8"), Buffer.from(env.sel), env.iterations, 32, "sha256");
    const donnees = Buffer.from(env.donnees);
    const d2 = createDecipheriv("aes-256-gcm", cle, Buffer.from(env.iv));
    d2.setAuthTag(donnees.subarray(-16));
    const clair = JSON.parse(Buffer.concat([d2.update(donnees.subarray(0, -16)), d2.final()]).toString("utf8"));
    expect(env.iterations).toBe(600000);
    expect(clair.structure.nomOrganisme).toBe("Famille Okemba");
    for (const mod of CATALOGUE) expect(clair[mod.table]).toEqual(await base().module(mod.table).toArray());
  });

  it("when the file cannot be written, closes and shows only the saver's failure", async () => {
    sauver.echec = true;
    const m = monter();
    fireEvent.click(screen.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }));
    saisir(PHRASE);
    fireEvent.submit(screen.getByLabelText(/^Phrase secrète/));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull(), { timeout: 50_000 });
    expect(m.messages).toEqual([["Échec d'enregistrement Windows : disque plein", "erreur"]]);
  });

  it("Annuler and the reported close function close it without doing anything", async () => {
    const m = monter();
    fireEvent.click(screen.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }));
    saisir(PHRASE);
    fireEvent.click(screen.getByRole("button", { name: "Annuler" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }));
    expect((screen.getByLabelText(/^Phrase secrète/) as HTMLInputElement).value).toBe("");
    const fermer = m.fermetures.at(-1)!;
    fermer();
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sauver.appels).toEqual([]);
    expect(m.messages).toEqual([]);
  });

  it("takes the back request's pass-phrase step: closes, and lets later steps run only once it is closed", async () => {
    const pile = new PileRetour();
    const suivantes: string[] = [];
    pile.inscrire(ETAPES_RETOUR.menus, () => (suivantes.push("menus"), true));
    render(
      <FournisseurRetour pile={pile}>
        <SauvegardeChiffree structure={structureParDefaut()} utilisateur="awa" onMessage={() => undefined} onRestauree={() => undefined} />
      </FournisseurRetour>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Exporter sauvegarde AES-256-GCM" }));
    saisir(PHRASE);
    act(() => demanderRetour());
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(suivantes).toEqual([]);
    expect(sauver.appels).toEqual([]);
    act(() => demanderRetour());
    expect(suivantes).toEqual(["menus"]);
  });
});

describe("restore dialogue", () => {
  it("opens on a picked file, resets the chooser, keeps the dialogue on a wrong pass phrase, then restores", async () => {
    await ecrireEnregistrement(VAC, { id: "ancien" }, "awa");
    const texte = serialiserEnveloppe(
      await chiffrerSauvegarde({ structure: { nomOrganisme: "Famille restaurée" }, [VAC]: [{ id: "r1" }, { id: "r2" }], budget_depenses_bebe: [] }, PHRASE),
    );
    const m = monter();
    expect(m.fichier.accept).toBe("application/json,.json");
    const d = await choisir(m.fichier, texte);
    expect(m.fichier.value).toBe("");

    saisir("mauvaise phrase");
    fireEvent.click(within(d).getByRole("button", { name: "Déchiffrer et restaurer" }));
    expect((await within(d).findByRole("alert", {}, { timeout: 50_000 })).textContent).toBe(
      "Phrase secrète incorrecte ou fichier de sauvegarde invalide.",
    );
    expect((await base().module(VAC).toArray()).map((r) => r.id)).toEqual(["ancien"]);
    expect(m.restaurees).toEqual([]);

    saisir(PHRASE);
    fireEvent.click(within(d).getByRole("button", { name: "Déchiffrer et restaurer" }));
    // Decrypted: the dialogue says what goes, and nothing is written before "Restaurer".
    const confirmation = await within(d).findByText(/^La restauration remplacera/, {}, { timeout: 50_000 });
    expect(confirmation.textContent).toBe("La restauration remplacera 1 fiche(s) actuelle(s) par 2 fiche(s) de la sauvegarde.");
    expect((await base().module(VAC).toArray()).map((r) => r.id)).toEqual(["ancien"]);
    expect(m.restaurees).toEqual([]);
    fireEvent.click(within(d).getByRole("button", { name: "Restaurer" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull(), { timeout: 50_000 });
    expect(m.restaurees).toHaveLength(1);
    expect(m.restaurees[0]).toMatchObject({ tablesRestaurees: 2, lignesRestaurees: 2, structure: { nomOrganisme: "Famille restaurée" } });
    expect(m.messages).toEqual([["Sauvegarde restaurée : 2 module(s), 2 fiche(s).", "info"]]);
    expect((await base().module(VAC).toArray()).map((r) => r.id)).toEqual(["r1", "r2"]);
  });

  it("refuses a backup holding a row without id with the message, keeps the dialogue and writes nothing", async () => {
    await ecrireEnregistrement(VAC, { id: "ancien", nom_vaccin: "BCG" }, "awa");
    const avant = await base().module(VAC).toArray();
    const journalAvant = await base().journal.count();
    const texte = serialiserEnveloppe(
      await chiffrerSauvegarde({ structure: { nomOrganisme: "Jamais" }, [VAC]: [{ id: "r1" }, { nom_vaccin: "sans identifiant" }] }, PHRASE),
    );
    const m = monter();
    const d = await choisir(m.fichier, texte);
    saisir(PHRASE);
    fireEvent.click(within(d).getByRole("button", { name: "Déchiffrer et restaurer" }));
    expect((await within(d).findByRole("alert", {}, { timeout: 50_000 })).textContent).toBe(
      "Phrase secrète incorrecte ou fichier de sauvegarde invalide.",
    );
    expect(await base().module(VAC).toArray()).toEqual(avant);
    expect(await base().journal.count()).toBe(journalAvant);
    expect(await base().parametres.count()).toBe(0);
    expect(m.restaurees).toEqual([]);
    expect(m.messages).toEqual([]);
  });

  it("refuses a file over 512 MiB from its size, without reading it or opening the dialogue", async () => {
    const m = monter();
    const f = new File(["{}"], "ndr-sauvegarde-1.kalixo.json", { type: "application/json" });
    Object.defineProperty(f, "size", { value: 512 * 1024 * 1024 + 1 });
    const lecture = vi.spyOn(f, "text");
    Object.defineProperty(m.fichier, "files", { value: [f], configurable: true });
    fireEvent.change(m.fichier);
    await waitFor(() => expect(m.messages).toEqual([["Phrase secrète incorrecte ou fichier de sauvegarde invalide.", "erreur"]]));
    expect(lecture).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("Annuler after the counts writes nothing", async () => {
    await ecrireEnregistrement(VAC, { id: "ancien" }, "awa");
    const texte = serialiserEnveloppe(await chiffrerSauvegarde({ [VAC]: [], budget_depenses_bebe: [{ id: "b1" }] }, PHRASE));
    const m = monter();
    const d = await choisir(m.fichier, texte);
    saisir(PHRASE);
    fireEvent.click(within(d).getByRole("button", { name: "Déchiffrer et restaurer" }));
    await within(d).findByText("La restauration remplacera 1 fiche(s) actuelle(s) par 1 fiche(s) de la sauvegarde.", {}, { timeout: 50_000 });
    fireEvent.click(within(d).getByRole("button", { name: "Annuler" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect((await base().module(VAC).toArray()).map((r) => r.id)).toEqual(["ancien"]);
    expect(await base().module("budget_depenses_bebe").count()).toBe(0);
    expect(m.restaurees).toEqual([]);
    expect(m.messages).toEqual([]);
  });

  it("refuses a file that is not an envelope, and the same file can be picked again", async () => {
    const m = monter();
    let d = await choisir(m.fichier, '{"tables":{}}');
    saisir(PHRASE);
    fireEvent.click(within(d).getByRole("button", { name: "Déchiffrer et restaurer" }));
    expect((await within(d).findByRole("alert")).textContent).toBe("Phrase secrète incorrecte ou fichier de sauvegarde invalide.");
    fireEvent.click(within(d).getByRole("button", { name: "Annuler" }));
    d = await choisir(m.fichier, '{"tables":{}}');
    expect((within(d).getByLabelText(/^Phrase secrète/) as HTMLInputElement).value).toBe("");
    expect(within(d).queryByRole("alert")).toBeNull();
  });
});
