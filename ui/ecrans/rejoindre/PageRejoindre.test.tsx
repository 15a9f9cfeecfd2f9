// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BandeauWifi } from "../../access/client-wifi/BandeauWifi";
import { PageRejoindre } from "./PageRejoindre";
import { serveurFactice } from "../../access/client-wifi/serveur-factice";

afterEach(cleanup);

const hacher = async (secret: string, sel: string) => `h(${secret}|${sel})`;
const COMPTE = { id: "c1", identifiant: "awa", nom_complet: "Awa Koné", role: "operateur" };

function serveur() {
  return serveurFactice({
    "POST /api/wifi/rejoindre": () => ({ statut: 200, corps: { ok: true, identifiant: "awa", nom_complet: "Awa Koné", sel_hex: "s0", a_mot_de_passe: true, premier_acces: true } }),
    "POST /api/wifi/login": () => ({ statut: 200, corps: { ok: true, token: "T", compte: COMPTE, structure: { nomOrganisme: "Famille K" } } }),
    "GET /api/wifi/salt": () => ({ statut: 404, corps: { ok: false, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." } }),
  });
}

const saisir = (libelle: string, valeur: string) => fireEvent.change(screen.getByLabelText(libelle), { target: { value: valeur } });

describe("join page", () => {
  it("prefills the code from the address without submitting it, then joins, personalises and signs in", async () => {
    const srv = serveur();
    const onConnecteWifi = vi.fn();
    render(<PageRejoindre structureNom="Famille K" inviteParam=" 12-34 56 " messageInitial="" onConnecteWifi={onConnecteWifi} charger={srv.charger} hacher={hacher} userAgent="Android" />);
    expect(screen.getByRole("heading", { name: "Rejoindre l'équipe" })).toBeTruthy();
    expect(screen.getByText("KALIXO Nidora Pro · Famille K")).toBeTruthy();
    expect((screen.getByLabelText("Code d'invitation à 6 chiffres *") as HTMLInputElement).value).toBe("123456");
    expect(screen.getByRole("tab", { name: "Code d'invitation (15 min)" }).getAttribute("aria-selected")).toBe("true");
    await new Promise((r) => setTimeout(r, 20));
    expect(srv.requetes).toHaveLength(0);

    fireEvent.click(screen.getByRole("button", { name: "Valider le code d'invitation" }));
    expect(await screen.findByRole("heading", { name: "Connexion collaborateur" })).toBeTruthy();
    expect(srv.requetes[0].corps).toEqual({ code: "123456", device_label: "Téléphone / Tablette Android" });
    expect(screen.getByRole("status").textContent).toBe("Invitation validée pour Awa Koné. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.");
    const identifiant = screen.getByLabelText("Identifiant collaborateur *") as HTMLInputElement;
    expect(identifiant.value).toBe("awa");
    expect(identifiant.readOnly).toBe(true);
    expect(screen.getByText("Premier accès — Personnalisation obligatoire")).toBeTruthy();

    saisir("Mot de passe initial (remis par le Propriétaire) *", "initial1");
    saisir("Code PIN initial à 6 chiffres *", "111111");
    saisir("Nouveau mot de passe personnel (6+ car.) *", "nouveau1");
    saisir("Confirmer le nouveau mot de passe *", "nouveau1");
    saisir("Nouveau PIN (6 chiffres) *", "111111");
    saisir("Confirmer le nouveau PIN *", "111111");
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer mes accès et ouvrir l'application" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Choisissez un PIN personnel différent du PIN initial.");
    expect(srv.requetes).toHaveLength(1);

    saisir("Nouveau PIN (6 chiffres) *", "222222");
    saisir("Confirmer le nouveau PIN *", "222222");
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer mes accès et ouvrir l'application" }));
    await waitFor(() => expect(onConnecteWifi).toHaveBeenCalledWith({ token: "T", compte: COMPTE, structure: { nomOrganisme: "Famille K" } }));
    expect(srv.requetes[1].corps).toMatchObject({ code_invite: "123456", pin_hash_hex: "h(111111|s0)" });
  });

  it("direct sign-in: the identifier stays editable and the last session's reason shows", async () => {
    const srv = serveur();
    render(<PageRejoindre structureNom="" inviteParam="" messageInitial="Session révoquée par le Propriétaire." onConnecteWifi={() => undefined} charger={srv.charger} hacher={hacher} />);
    expect(screen.getByText("KALIXO Nidora Pro · Réseau Wi-Fi local de l'équipe")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe("Session révoquée par le Propriétaire.");
    fireEvent.click(screen.getByRole("tab", { name: "Connexion directe" }));
    expect(screen.queryByRole("alert")).toBeNull();
    const identifiant = screen.getByLabelText("Identifiant collaborateur *") as HTMLInputElement;
    expect(identifiant.readOnly).toBe(false);
    expect(screen.getByLabelText("Mot de passe personnel *")).toBeTruthy();
    saisir("Identifiant collaborateur *", "Inconnu");
    saisir("Code PIN personnel à 6 chiffres *", "12a3456");
    expect((screen.getByLabelText("Code PIN personnel à 6 chiffres *") as HTMLInputElement).value).toBe("123456");
    fireEvent.click(screen.getByRole("button", { name: "Se connecter à l'équipe" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Identifiant collaborateur introuvable sur l'appareil maître.");
    expect(srv.requetes[0].chemin).toBe("/api/wifi/salt?identifiant=inconnu");
  });
});

describe("status banner", () => {
  it.each<[boolean, number, string, string | null]>([
    [true, 0, "Connecté au Wi-Fi équipe · Awa Koné (Opérateur)", null],
    [false, 3, "Hors ligne (brouillons locaux actifs) · Awa Koné (Opérateur)", "· 3 opération(s) en attente"],
  ])("online %s, %i waiting", (enLigne, enAttente, texte, attente) => {
    const synchro = vi.fn();
    const sortie = vi.fn();
    render(<BandeauWifi nomComplet="Awa Koné" role="operateur" enLigne={enLigne} enAttente={enAttente} onSynchroniser={synchro} onDeconnexion={sortie} />);
    const bandeau = screen.getByRole("region", { name: "Session Wi-Fi équipe" });
    expect(screen.getByText(texte)).toBeTruthy();
    if (attente) expect(screen.getByText(attente)).toBeTruthy();
    else expect(bandeau.textContent).not.toContain("attente");
    expect(bandeau.style.background).toBe(enLigne ? "rgb(29, 63, 145)" : "rgb(180, 83, 9)");
    fireEvent.click(screen.getByRole("button", { name: "Synchroniser" }));
    fireEvent.click(screen.getByRole("button", { name: "Déconnexion" }));
    expect([synchro.mock.calls.length, sortie.mock.calls.length]).toEqual([1, 1]);
  });
});
