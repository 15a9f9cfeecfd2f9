// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { structureParDefaut } from "../../socle/registres/structure";
import {
  MESSAGE_FICHE_PARTAGEE,
  MESSAGE_WHATSAPP_OUVERT,
  adresseWhatsApp,
  messageFiche,
  ouvrirWhatsApp,
  partagerFiche,
} from "./whatsapp";
import { estChampMontant as estMontant } from "../../socle/registres/catalogue-regles";
import { ouvrirAdresseExterne } from "../../socle/commun/adresse-externe";

const module1 = CATALOGUE.find((m) => m.id === "module1")!;
const module5 = CATALOGUE.find((m) => m.id === "module5")!;
const structure = { ...structureParDefaut(), nomOrganisme: "Famille Okemba & fils" };

const vaccin: Valeurs = {
  id: "4c1f0e2a-0000-4000-8000-000000000001",
  version_enregistrement: 3,
  code_vaccin: "VAC-NDR-002",
  date_injection: "24/06/2026",
  date_rappel: "",
  nom_vaccin: "Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)",
  centre_sante: "Centre PMI #2 Poto-Poto & Moungali",
  numero_lot: "   ",
  quantite: 1,
  prix_unitaire: 0,
  montant_total: 0,
  montant_verse: "1250000",
  reste_a_payer: null,
  statut: "Administré & Validé",
  observations: "Fièvre 38,1 °C le soir\nparacétamol pédiatrique",
};

const messageVaccin = [
  "*Famille Okemba & fils — Vaccination*",
  "- Code dose : VAC-NDR-002",
  "- Date vaccin : 24/06/2026",
  "- Vaccin (Calendrier PEV) : Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)",
  "- PMI / Clinique / Hôpital : Centre PMI #2 Poto-Poto & Moungali",
  "- Nb doses : 1",
  "- Frais vaccin/carnet : 0 FCFA",
  "- Total frais : 0 FCFA",
  "- Payé : 1 250 000 FCFA",
  "- Statut dose : Administré & Validé",
  "- Température après injection, réaction au point d'injection, paracétamol pédiatrique et nom du soignant : Fièvre 38,1 °C le soir\nparacétamol pédiatrique",
].join("\n");

describe("record summary", () => {
  it("skips empty fields, keeps a 0 amount, writes amounts in the amount format", () => {
    expect(messageFiche(module1, vaccin, structure, "FCFA")).toBe(messageVaccin);
  });

  it.each<[string, ModuleDefinition, Valeurs, string, string[]]>([
    ["only the heading for an empty record", module5, {}, "XOF", ["*Famille Okemba & fils — Dépense bébé*"]],
    [
      "negative and decimal amounts rounded, other currency label",
      module5,
      { numero_piece: "BUD-1", montant: -1234.6, reference_suivi: 0 },
      "XOF",
      ["*Famille Okemba & fils — Dépense bébé*", "- N° suivi : BUD-1", "- Montant : -1 235 XOF", "- Lieu / Pharmacie : 0"],
    ],
  ])("%s", (_n, module, record, devise, lignes) => {
    expect(messageFiche(module, record, structure, devise).split("\n")).toEqual(lignes);
  });

  it("treats montant fields and computed amount keys as amounts, not quantities", () => {
    const parCle = Object.fromEntries(module1.champs.map((c) => [c.cle, estMontant(c)]));
    expect(parCle).toMatchObject({ prix_unitaire: true, montant_total: true, montant_verse: true, reste_a_payer: true, quantite: false, code_vaccin: false });
  });
});

describe("WhatsApp address", () => {
  it.each<[string, string, string]>([
    ["a number keeps its digits only", "+242 06 123-45-67", "https://wa.me/242061234567?text="],
    ["no number lets the user pick the contact", "", "https://wa.me/?text="],
    ["a number without digits addresses no one", " + ", "https://wa.me/?text="],
  ])("%s", (_n, numero, debut) => {
    expect(adresseWhatsApp("x", numero)).toBe(`${debut}x`);
  });

  it('"&", "#", line feeds and accents survive the address', () => {
    const adresse = adresseWhatsApp(messageVaccin);
    const requete = adresse.slice(adresse.indexOf("?") + 1);
    expect(requete.startsWith("text=")).toBe(true);
    expect(requete.slice(5)).not.toMatch(/[&#\n ]/);
    const lue = new URL(adresse);
    expect(lue.hash).toBe("");
    expect([...lue.searchParams.keys()]).toEqual(["text"]);
    expect(lue.searchParams.get("text")).toBe(messageVaccin);
  });
});

describe("opening", () => {
  type Global = { webkit?: unknown };
  let ouvrirFenetre: ReturnType<typeof vi.spyOn>;
  const postMessage = vi.fn<(m: unknown) => Promise<unknown>>();

  function hote(reponse: unknown) {
    postMessage.mockResolvedValue(JSON.stringify(reponse));
    (globalThis as Global).webkit = { messageHandlers: { kalixo: { postMessage } } };
  }

  beforeEach(() => {
    ouvrirFenetre = vi.spyOn(window, "open").mockReturnValue(null);
    postMessage.mockReset();
  });
  afterEach(() => {
    delete (globalThis as Global).webkit;
    vi.restoreAllMocks();
  });

  it("in a plain browser: a new window without opener or referrer", async () => {
    const r = await ouvrirWhatsApp("Bonjour & bienvenue", "242 06 000 00 00");
    expect(r).toEqual({ ok: true, message: MESSAGE_WHATSAPP_OUVERT });
    expect(ouvrirFenetre).toHaveBeenCalledExactlyOnceWith("https://wa.me/242060000000?text=Bonjour%20%26%20bienvenue", "_blank", "noopener,noreferrer");
  });

  it("on the owner's PC: the host command, no browser window", async () => {
    hote({ ok: true, valeur: null });
    const r = await ouvrirAdresseExterne("https://www.kalixo.app/");
    expect(r.ok).toBe(true);
    expect(postMessage).toHaveBeenCalledExactlyOnceWith({ cmd: "ouvrir_url_externe", args: { url: "https://www.kalixo.app/" } });
    expect(ouvrirFenetre).not.toHaveBeenCalled();
  });

  it("a refusal of the host reaches the screen as a failure with its reason", async () => {
    hote({ ok: false, erreur: "Ouverture externe impossible : cmd introuvable" });
    const r = await ouvrirWhatsApp("x");
    expect(r).toEqual({ ok: false, message: "Ouverture de WhatsApp impossible : Ouverture externe impossible : cmd introuvable" });
    const a = await ouvrirAdresseExterne("https://www.kalixo.app/");
    expect(a).toEqual({ ok: false, message: "Ouverture de l'adresse impossible : Ouverture externe impossible : cmd introuvable" });
  });

  it("a shared record opens the share address without a recipient", async () => {
    hote({ ok: true, valeur: null });
    const r = await partagerFiche(module1, vaccin, structure, "FCFA");
    expect(r).toEqual({ ok: true, message: MESSAGE_FICHE_PARTAGEE });
    expect(postMessage).toHaveBeenCalledExactlyOnceWith({ cmd: "ouvrir_url_externe", args: { url: adresseWhatsApp(messageVaccin) } });
    expect(adresseWhatsApp(messageVaccin).startsWith("https://wa.me/?text=")).toBe(true);

    delete (globalThis as Global).webkit;
    await partagerFiche(module1, vaccin, structure, "FCFA");
    expect(ouvrirFenetre).toHaveBeenCalledExactlyOnceWith(adresseWhatsApp(messageVaccin), "_blank", "noopener,noreferrer");
  });

  it("a failed share keeps the failure message", async () => {
    hote({ ok: false, erreur: "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KALIXO est autorisée." });
    const r = await partagerFiche(module1, vaccin, structure, "FCFA");
    expect(r.ok).toBe(false);
    expect(r.message).toContain("Seule l'ouverture volontaire");
  });
});
