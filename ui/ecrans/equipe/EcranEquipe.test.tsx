// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useMemo, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ecrireCompte, listerComptes, listerTable, supprimerBase, type Account } from "../../socle/donnees/db";
import type { NomCommande } from "../../socle/commun/hote";
import { derniersJournal } from "../../socle/donnees/journal";
import { structureParDefaut } from "../../socle/registres/structure";
import type { Conflit } from "../../access/synchro/fusion";
import { CycleEchange } from "../../access/equipe/cycle-echange";
import { EcranEquipe } from "./EcranEquipe";
import type { Invitation } from "../../access/equipe/invitations";
import { etatServeurRepos, type EtatServeurWifi, type InvokeHote } from "../../access/equipe/serveur";
import { CacheSnapshot } from "../../access/equipe/snapshot";

// The 600 000-iteration hash is checked elsewhere; here a light one keeps the screen tests quick.
vi.mock("../../socle/commun/secret", async (original) => {
  const vrai = await original<typeof import("../../socle/commun/secret")>();
  return { ...vrai, hacherSecret: (secret: string, sel: string) => vrai.hacherSecret(secret, sel, 1000) };
});

const PROPRIETAIRE: Account = {
  id: "p1", identifiant: "maman", nom_affiche: "maman", nom_complet: "Maman Kalixo", role: "proprietaire",
  sel_hex: "00", pin_hash_hex: "x", actif: true, cree_le: "t",
};
const URL_BASE = "http://192.168.1.20:47820";

type Reponses = Partial<Record<NomCommande, (args: unknown) => unknown>>;

function banc(options: { hote?: boolean; reponses?: Reponses; origine?: string } = {}) {
  const appels: Array<{ commande: string; args: unknown }> = [];
  const invoke = (async (commande: NomCommande, args: unknown) => {
    appels.push({ commande, args });
    const f = options.reponses?.[commande];
    if (!f) throw new Error(`commande inattendue : ${commande}`);
    return f(args);
  }) as InvokeHote;
  const presse: string[] = [];
  const conflits: Conflit[] = [];

  function Banc() {
    const [message, setMessage] = useState("");
    const [etat, setEtat] = useState<EtatServeurWifi>(etatServeurRepos());
    const [invitations, setInvitations] = useState<Invitation[]>([]);
    const echange = useMemo(
      () => new CycleEchange({ invoke, cache: new CacheSnapshot(), memoire: () => ({ structure: structureParDefaut(), invitations: [] }) }),
      [],
    );
    return (
      <EcranEquipe
        compte={PROPRIETAIRE}
        structure={structureParDefaut()}
        etatServeur={etat}
        onEtatServeur={setEtat}
        invitations={invitations}
        onInvitations={setInvitations}
        message={message}
        onMessage={setMessage}
        hote={options.hote ?? true}
        invoke={invoke}
        echange={echange}
        appareil="NDR-12345678"
        onDonneesModifiees={() => undefined}
        onConflits={(c) => conflits.push(...c)}
        qr={(lien) => <span data-testid="qr">{lien}</span>}
        origine={options.origine ?? "http://origine.local"}
        copier={async (t) => void presse.push(t)}
      />
    );
  }
  render(<Banc />);
  return { appels, presse, conflits };
}

const lienAffiche = () => screen.getByText(/^Lien exact :/).textContent;
const message = () => screen.getByRole("status").textContent;
const saisir = (libelle: string, valeur: string) => fireEvent.change(screen.getByLabelText(libelle), { target: { value: valeur } });

async function creer(nom = "Awa Koné", identifiant = "awa") {
  saisir("Nom complet *", nom);
  saisir("Identifiant *", identifiant);
  saisir("Mot de passe *", "secret1");
  saisir("PIN (6 chiffres) *", "123456");
  fireEvent.click(screen.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }));
  await waitFor(() => expect(message()).toMatch(/^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/), { timeout: 10_000 });
}

function lignesComptes() {
  const table = screen.getByRole("table", { name: "Comptes de l'équipe" });
  return within(table).getAllByRole("row").slice(1).map((r) => within(r).getAllByRole("cell").map((c) => c.textContent));
}

beforeEach(async () => {
  await supprimerBase();
  await ecrireCompte(PROPRIETAIRE);
});
afterEach(cleanup);

describe("team screen", () => {
  it("labels its form fields, masks the secrets and refuses an incomplete or taken collaborator", async () => {
    banc();
    expect(screen.getByRole("heading", { name: "Équipe & Wi-Fi local" })).toBeTruthy();
    expect((screen.getByLabelText("Mot de passe *") as HTMLInputElement).type).toBe("password");
    expect((screen.getByLabelText("PIN (6 chiffres) *") as HTMLInputElement).type).toBe("password");
    expect(screen.getByLabelText("Rôle").tagName).toBe("SELECT");
    expect((screen.getByLabelText("Rôle") as HTMLSelectElement).value).toBe("operateur");
    expect((screen.getByLabelText("N° WhatsApp") as HTMLInputElement).value).toBe("+242 ");
    expect((screen.getByLabelText("Nom Wi-Fi") as HTMLInputElement).value).toBe("Wi-Fi Équipe");
    await waitFor(() => expect(lignesComptes()).toEqual([["maman", "Maman Kalixo", "Propriétaire", "—", "Actif", "Maître"]]));

    saisir("Nom complet *", "Awa");
    saisir("Identifiant *", "awa");
    saisir("Mot de passe *", "12345");
    saisir("PIN (6 chiffres) *", "12a3456789");
    expect((screen.getByLabelText("PIN (6 chiffres) *") as HTMLInputElement).value).toBe("123456");
    fireEvent.click(screen.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }));
    await waitFor(() => expect(message()).toBe("Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres."));

    saisir("Identifiant *", "MAMAN");
    saisir("Mot de passe *", "secret1");
    fireEvent.click(screen.getByRole("button", { name: "Créer collaborateur & invitation 15 min" }));
    await waitFor(() => expect(message()).toBe("Cet identifiant existe déjà sur cet appareil."));
    expect(await listerComptes()).toHaveLength(1);
  });

  it("creates a collaborator, shows its invitation, copies it and sends it on WhatsApp", async () => {
    // A page outside the desktop window: its own http address is the link (no server to wait for).
    const b = banc({ hote: false, reponses: { ouvrir_url_externe: () => null } });
    saisir("N° WhatsApp", "+242 06 123 45 67");
    saisir("Nom Wi-Fi", "");
    await creer();
    expect((screen.getByLabelText("Nom complet *") as HTMLInputElement).value).toBe("");
    expect((screen.getByLabelText("N° WhatsApp") as HTMLInputElement).value).toBe("+242 06 123 45 67");
    const code = message()!.match(/\d{6}/)![0];
    const lien = `http://origine.local/rejoindre-equipe?invite=${code}`;
    expect(lienAffiche()).toBe(`Lien exact : ${lien}`);
    expect(screen.getByTestId("qr").textContent).toBe(lien);
    // The QR code brings its own caption: the screen adds none around it.
    expect(screen.queryByText("Scanner pour rejoindre")).toBeNull();
    const texte = screen.getByLabelText("Message d'invitation").textContent!;
    expect(texte.split("\n")).toHaveLength(18);
    expect(texte).toContain("Connectez votre appareil à le réseau Wi-Fi de l'équipe.");
    expect(texte).toContain("demandez-en une nouvelle à Maman Kalixo.");

    fireEvent.click(screen.getByRole("button", { name: "Copier le lien" }));
    await waitFor(() => expect(message()).toBe("Lien d'invitation exact copié dans le presse-papiers."));
    fireEvent.click(screen.getByRole("button", { name: "Copier l'invitation" }));
    await waitFor(() => expect(message()).toBe("Message d'invitation copié dans le presse-papiers."));
    expect(b.presse).toEqual([lien, texte]);

    // WhatsApp opens through the page's host bridge.
    const ouverts: string[] = [];
    (globalThis as { webkit?: unknown }).webkit = {
      messageHandlers: {
        kalixo: {
          postMessage: async (m: { cmd: string; args: { url: string } }) => {
            if (m.cmd === "ouvrir_url_externe") ouverts.push(m.args.url);
            return JSON.stringify({ ok: true, valeur: null });
          },
        },
      },
    };
    try {
      fireEvent.click(screen.getByRole("button", { name: "Envoyer sur WhatsApp" }));
      await waitFor(() => expect(message()).toBe("WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp."));
    } finally {
      delete (globalThis as { webkit?: unknown }).webkit;
    }
    const url = ouverts[0];
    expect(url.startsWith("https://wa.me/242061234567?text=")).toBe(true);
    expect(decodeURIComponent(url.split("?text=")[1])).toBe(texte);

    await waitFor(() => expect(lignesComptes()[0]).toEqual(["awa", "Awa Koné", "Opérateur", "À personnaliser", "Actif", "Inviter (15 min)Révoquer"]));
    const j = (await derniersJournal(10)).map((e) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`);
    expect(j).toEqual(["maman AJOUT_COLLABORATEUR awa operateur"]);
  });

  it("in a plain browser opens WhatsApp in a new window without opener", async () => {
    banc({ hote: false });
    const fenetres: unknown[][] = [];
    const ouvrir = vi.spyOn(window, "open").mockImplementation((...a) => {
      fenetres.push(a);
      return null;
    });
    try {
      await creer();
      fireEvent.click(screen.getByRole("button", { name: "Envoyer sur WhatsApp" }));
      await waitFor(() => expect(fenetres).toHaveLength(1));
    } finally {
      ouvrir.mockRestore();
    }
    expect(String(fenetres[0][0]).startsWith("https://wa.me/")).toBe(true);
    expect(fenetres[0][1]).toBe("_blank");
    expect(fenetres[0][2]).toBe("noopener,noreferrer");
    fireEvent.click(screen.getByRole("button", { name: "Activer le partage Wi-Fi local" }));
    await waitFor(() => expect(message()).toMatch(/^Le serveur Wi-Fi local intégré s'exécute nativement/));
  });

  it("revokes and re-activates a collaborator; a revoked one gets no invitation button", async () => {
    banc();
    await creer();
    fireEvent.click(screen.getByRole("button", { name: "Révoquer" }));
    await waitFor(() => expect(message()).toBe("Accès de awa révoqué immédiatement."));
    await waitFor(() => expect(lignesComptes()[0].slice(4)).toEqual(["Révoqué", "Réactiver"]));
    fireEvent.click(screen.getByRole("button", { name: "Réactiver" }));
    await waitFor(() => expect(message()).toBe("Compte awa réactivé."));
    expect(screen.getByRole("button", { name: "Inviter (15 min)" })).toBeTruthy();
  });

  it("checks a code by hand", async () => {
    banc();
    await creer();
    const code = message()!.match(/\d{6}/)![0];
    const champ = screen.getByPlaceholderText("Code à 6 chiffres") as HTMLInputElement;
    fireEvent.change(champ, { target: { value: "000000" === code ? "111111" : "000000" } });
    fireEvent.click(screen.getByRole("button", { name: "Valider l'invitation" }));
    await waitFor(() => expect(message()).toBe("Aucun code d'invitation correspondant trouvé sur cet appareil maître."));
    fireEvent.change(champ, { target: { value: code } });
    fireEvent.click(screen.getByRole("button", { name: "Valider l'invitation" }));
    await waitFor(() => expect(message()).toBe(`Invitation ${code} vérifiée et validée pour Awa Koné (awa). Ce collaborateur peut se connecter.`));
    expect(champ.value).toBe("");
  });

  it("starts the server, rewrites the link on display, lists and revokes devices, pushes after changes", async () => {
    const sessions = [{ token: "abcdef0123456789", identifiant: "awa", nom_complet: "Awa Koné", role: "gestionnaire", device_label: "iPhone / iPad", derniere_activite_ms: new Date(2026, 0, 1, 8, 5, 9).getTime() }];
    const b = banc({
      origine: "kalixo://app",
      reponses: {
        demarrer_serveur_wifi: () => JSON.stringify({ actif: true, ip: "192.168.1.20", port: 47820, revision: 1, sessions, url_base: URL_BASE }),
        maj_snapshot_wifi: () => '{"ok":true,"revision":2}',
        tirer_mutations_wifi: () => '{"comptes_maj":null,"invitations_maj":null,"mutations":[],"revision":2,"sessions":[]}',
        revoquer_session_wifi: () => null,
      },
    });
    await creer();
    const code = message()!.match(/\d{6}/)![0];
    // Made before the server runs: the window's own address, said to wait for the server, not shareable.
    const partage = ["Copier le lien", "Copier l'invitation", "Envoyer sur WhatsApp"].map((n) => screen.getByRole("button", { name: n }) as HTMLButtonElement);
    expect(lienAffiche()).toBe(`Lien exact : kalixo://app/rejoindre-equipe?invite=${code}`);
    expect(screen.getByRole("note").textContent).toBe("Le lien fonctionnera dès que le partage Wi-Fi sera activé.Activer le partage Wi-Fi");
    expect(partage.map((b) => b.disabled)).toEqual([true, true, true]);
    fireEvent.click(within(screen.getByRole("note")).getByRole("button", { name: "Activer le partage Wi-Fi" }));
    await waitFor(() => expect(screen.getByText(`Actif · ${URL_BASE}`)).toBeTruthy());
    expect(lienAffiche()).toBe(`Lien exact : ${URL_BASE}/rejoindre-equipe?invite=${code}`);
    expect(screen.queryByRole("note")).toBeNull();
    expect(partage.map((b) => b.disabled)).toEqual([false, false, false]);
    expect(screen.getByTestId("qr").textContent).toBe(`${URL_BASE}/rejoindre-equipe?invite=${code}`);
    const appareils = screen.getByRole("table", { name: "Appareils secondaires connectés" });
    expect(within(appareils).getAllByRole("row")[1].textContent).toBe("Awa Koné (awa)GestionnaireiPhone / iPad08:05:09Révoquer cet appareil");
    expect(screen.getByText("Appareils secondaires connectés (1)")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Révoquer cet appareil" }));
    await waitFor(() => expect(message()).toBe("Appareil « awa (iPhone / iPad) » déconnecté et révoqué immédiatement."));
    expect(screen.getByText(/^Aucun collaborateur connecté pour le moment\./)).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Révoquer" }));
    await waitFor(() => expect(message()).toBe("Accès de awa révoqué immédiatement."));
    const commandes = b.appels.map((a) => a.commande);
    expect(commandes.slice(-3)).toEqual(["maj_snapshot_wifi", "tirer_mutations_wifi", "maj_snapshot_wifi"]);
    // The last text sent whole (an unchanged one after it is named by its token).
    const textes = b.appels.filter((a) => a.commande === "maj_snapshot_wifi").map((a) => (a.args as { snapshotJson: string }).snapshotJson);
    const pousse = JSON.parse(textes.filter((t) => t !== "").at(-1)!);
    expect(pousse.comptes.find((c: Account) => c.identifiant === "awa").actif).toBe(false);
  });

  it("imports a sync package through a JSON file chooser; a damaged one writes nothing", async () => {
    banc();
    const choix = screen.getByLabelText("Paquet de synchronisation à importer") as HTMLInputElement;
    expect(choix.type).toBe("file");
    expect(choix.accept).toBe("application/json");
    const clic = vi.spyOn(choix, "click");
    fireEvent.click(screen.getByRole("button", { name: "Importer paquet sync (.json)" }));
    expect(clic).toHaveBeenCalled();

    fireEvent.change(choix, { target: { files: [new File(["{abîmé"], "sync-ndr-1.json", { type: "application/json" })] } });
    await waitFor(() => expect(message()).toBe("Fichier de synchronisation invalide."));
    const bon = JSON.stringify({ tables: { vaccinations_bebe: [{ id: "v1", version_enregistrement: 1 }] }, tombstones: [] });
    // Over 512 MiB: refused from its size alone, never read.
    const enorme = new File([bon], "sync-ndr-3.json", { type: "application/json" });
    Object.defineProperty(enorme, "size", { value: 512 * 1024 * 1024 + 1 });
    const lecture = vi.spyOn(enorme, "text");
    fireEvent.change(choix, { target: { files: [new File(['{"tables":{}}'], "sync-ndr-0.json", { type: "application/json" })] } });
    await waitFor(() => expect(message()).toMatch(/^Synchronisation : 0 ajouté/));
    fireEvent.change(choix, { target: { files: [enorme] } });
    await waitFor(() => expect(message()).toBe("Fichier de synchronisation invalide."));
    expect(lecture).not.toHaveBeenCalled();
    expect(await listerTable("vaccinations_bebe")).toEqual([]);
    fireEvent.change(choix, { target: { files: [new File([bon], "sync-ndr-2.json", { type: "application/json" })] } });
    await waitFor(() => expect(message()).toBe("Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer."));
  });
});
