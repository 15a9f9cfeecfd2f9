// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { EcranAide } from "./EcranAide";
import { EcranAPropos } from "./EcranAPropos";

afterEach(cleanup);

/** The paragraph or list item whose whole text is the given one (parts of it may be styled). */
const paragraphe = (texte: string) => screen.getByText((_, el) => (el?.tagName === "P" || el?.tagName === "LI") && el.textContent === texte);

describe("help screen", () => {
  function afficher() {
    const onOuvrirModule = vi.fn();
    const onOuvrirFormation = vi.fn();
    render(<EcranAide catalogue={CATALOGUE} onOuvrirModule={onOuvrirModule} onOuvrirFormation={onOuvrirFormation} />);
    return { onOuvrirModule, onOuvrirFormation };
  }

  it("opens on the getting-started page, under its heading and the training button", () => {
    const { onOuvrirFormation } = afficher();
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Aide interactive hors ligne — KALIXO Nidora Pro");
    expect(paragraphe("Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : +242 06 000 00 00")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Ouvrir la Formation" }));
    expect(onOuvrirFormation).toHaveBeenCalledOnce();

    const pages = within(screen.getByRole("navigation", { name: "Pages de l'aide" })).getAllByRole("button");
    expect(pages.map((b) => b.textContent)).toEqual(["Prise en main", "Vaccins PEV", "Croissance & Éveil", "Alimentation", "Pédiatre & RDV", "Budget Bébé"]);
    expect(pages.map((b) => b.getAttribute("aria-pressed"))).toEqual(["true", "false", "false", "false", "false", "false"]);

    const titres = screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent);
    expect(titres).toEqual(["1. Travail 100 % hors ligne et données locales", "2. Sauvegardes chiffrées et sécurité"]);
    const securite = screen.getByText("Paramètres", { selector: "strong" }).closest("p")!;
    expect(securite.textContent).toBe(
      "Dans Paramètres, exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.",
    );
  });

  it("a module page lists its four steps and opens the module", () => {
    const { onOuvrirModule } = afficher();
    const m = CATALOGUE[3];
    fireEvent.click(screen.getByRole("button", { name: "Pédiatre & RDV" }));
    expect(screen.getByRole("button", { name: "Pédiatre & RDV" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "Prise en main" }).getAttribute("aria-pressed")).toBe("false");
    const page = screen.getByRole("region", { name: `Module : ${m.nom}` });
    expect(within(page).getByText(`Objet géré : ${m.objetCentral} · Document associé : ${m.documents[0].nom}.`)).toBeTruthy();
    expect(within(page).getAllByRole("listitem")).toHaveLength(4);
    expect(screen.queryByText("1. Travail 100 % hors ligne et données locales")).toBeNull();
    fireEvent.click(within(page).getByRole("button", { name: `Ouvrir ${m.nom}` }));
    expect(onOuvrirModule).toHaveBeenCalledExactlyOnceWith(m.id);
  });
});

describe("about screen", () => {
  it("shows the application, its version and the maker's card", () => {
    render(<EcranAPropos />);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("À propos — KALIXO Nidora Pro");
    expect(screen.getByRole("img", { name: "Logo ZIV KALIXO Nidora Pro" })).toBeTruthy();
    expect(screen.getByText("Version publique 1.0.1")).toBeTruthy();
    expect(screen.getByText("Version publique : 1.0.1")).toBeTruthy();
    expect(paragraphe("Assistance WhatsApp : +242 06 000 00 00")).toBeTruthy();
    expect(
      screen.getByText(
        "Accompagnez hors ligne la santé et l'éveil de votre bébé (0 à 2 ans) : carnet de vaccinations PEV, courbe de croissance, alimentation, rendez-vous pédiatre et budget bébé.",
      ),
    ).toBeTruthy();
    const carte = screen.getByRole("region", { name: "Éditeur officiel" });
    expect(within(carte).getByText("POUR KALIXO")).toBeTruthy();
    expect(within(carte).getAllByRole("img")).toHaveLength(2);
  });

  it("opens the portal through the opener and shows why it failed", async () => {
    const onOuvrirAdresse = vi.fn().mockResolvedValue({ ok: false, message: "Ouverture de l'adresse impossible : refusée" });
    render(<EcranAPropos onOuvrirAdresse={onOuvrirAdresse} />);
    fireEvent.click(screen.getByRole("link", { name: "https://www.kalixo.app/" }));
    expect(onOuvrirAdresse).toHaveBeenCalledExactlyOnceWith("https://www.kalixo.app/");
    await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("Ouverture de l'adresse impossible : refusée"));
  });
});
