// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { ecrireEnregistrement, ecrireFormation, listerFormation, supprimerBase } from "../../socle/donnees/db";
import { definirHorloge } from "../../socle/commun/formats";
import { EcranFormation } from "./EcranFormation";

const sauver = vi.hoisted(() => ({ appels: [] as { nomFichier: string; ouvrirApres: boolean }[] }));
vi.mock("../../socle/commun/enregistrer-fichier", () => ({
  enregistrerFichier: async (d: { nomFichier: string; ouvrirApres: boolean }) => {
    sauver.appels.push(d);
    return { ok: true, message: `Fichier « ${d.nomFichier} » téléchargé.` };
  },
}));
// The PDF writer is exercised in certificat.test.ts; here only the hand-over to the saver counts.
vi.mock("../../documents/pdf/pdfmake-chargeur", () => ({
  chargerPdfMake: async () => ({ createPdf: () => ({ getBase64: async () => "JVBERi0=" }) }),
}));

const APPRENANT = "Grace Ilunga";

beforeEach(async () => {
  await supprimerBase();
  sauver.appels = [];
  definirHorloge(() => new Date(2026, 10, 18, 10, 0, 4, 577).getTime());
});
afterEach(() => {
  cleanup();
  definirHorloge();
});

async function monter() {
  const pratique: string[] = [];
  render(<EcranFormation modules={CATALOGUE} apprenant={APPRENANT} onDemarrerPratique={(id) => pratique.push(id)} />);
  await waitFor(() => expect(document.querySelector(".formation")!.getAttribute("aria-busy")).toBe("false"), { timeout: 10_000 });
  return { pratique };
}

function carte(module: (typeof CATALOGUE)[number]) {
  return screen.getByRole("region", { name: module.nom });
}

async function passer(module: (typeof CATALOGUE)[number], justes: number) {
  fireEvent.click(within(carte(module)).getByRole("button", { name: "Passer l'évaluation (/20)" }));
  const d = screen.getByRole("dialog", { name: `Évaluation vérifiée — ${module.nom} (notée sur 20)` });
  const groupes = within(d).getAllByRole("group");
  groupes.forEach((g, i) => {
    const options = within(g).getAllByRole("radio");
    // The right answers are q1: first, q2: second, q3: second, q4: first, q5: second.
    const juste = [0, 1, 1, 0, 1][i];
    fireEvent.click(options[i < justes ? juste : (juste + 1) % 3]);
  });
  fireEvent.click(within(d).getByRole("button", { name: "Corriger et noter (/20)" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull(), { timeout: 10_000 });
}

describe("training screen", () => {
  it("shows progress, one card per module with its practice count, grade and badge", async () => {
    await ecrireEnregistrement("vaccinations_bebe", { id: "e1" }, "awa", true);
    await ecrireEnregistrement("vaccinations_bebe", { id: "e2" }, "awa", true);
    await ecrireEnregistrement("vaccinations_bebe", { id: "reel" }, "awa");
    await ecrireFormation({ id: `${APPRENANT}::module2`, apprenant_id: APPRENANT, module_id: "module2", etat: "en_cours", note: 12, reference: "CERT-NDR-MODULE2-1" });
    await ecrireFormation({ id: `Autre::module1`, apprenant_id: "Autre", module_id: "module1", etat: "reussi", note: 20, reference: "x" });
    const { pratique } = await monter();

    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Formation officielle — KALIXO Nidora Pro");
    expect(screen.getByText(/^Apprenant :/).textContent).toBe(
      "Apprenant : Grace Ilunga · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).",
    );
    expect(within(carte(CATALOGUE[0])).getByText(/Exercice guidé/).textContent).toBe(
      "Exercice guidé sur « Vaccination » · Fiches d'entraînement créées : 2 · Note : À évaluer",
    );
    expect(within(carte(CATALOGUE[0])).getByText("À commencer")).toBeTruthy();
    expect(within(carte(CATALOGUE[1])).getByText(/Note : 12\/20/)).toBeTruthy();
    expect(within(carte(CATALOGUE[1])).getByText("À reprendre")).toBeTruthy();
    expect(within(carte(CATALOGUE[1])).queryByRole("button", { name: "Certificat officiel" })).toBeNull();

    fireEvent.click(within(carte(CATALOGUE[3])).getByRole("button", { name: "S'entraîner en mode formation" }));
    expect(pratique).toEqual(["module4"]);
  });

  it("evaluation: refuses missing answers, grades, stores, and unlocks the certificate and its PDF", async () => {
    await monter();
    const m = CATALOGUE[0];
    fireEvent.click(within(carte(m)).getByRole("button", { name: "Passer l'évaluation (/20)" }));
    const d = screen.getByRole("dialog", { name: `Évaluation vérifiée — ${m.nom} (notée sur 20)` });
    expect(within(d).getAllByRole("group").map((g) => g.querySelector("legend")!.textContent)).toEqual([
      `Question 1/5 — Quel objet métier principal gère le module « ${m.nom} » ?`,
      `Question 2/5 — Lequel de ces champs appartient au formulaire du module « ${m.nom} » ?`,
      "Question 3/5 — Quel document officiel ce module permet-il d'éditer ?",
      "Question 4/5 — Où sont enregistrées vos données saisies en mode formation ?",
      "Question 5/5 — Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
    ]);
    expect(within(d).getByRole("group", { name: /^Question 2\/5/ })).toBeTruthy();
    fireEvent.click(within(d).getAllByRole("radio")[0]);
    fireEvent.click(within(d).getByRole("button", { name: "Corriger et noter (/20)" }));
    expect(within(d).getByRole("alert").textContent).toBe("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
    expect(await listerFormation()).toEqual([]);
    fireEvent.click(within(d).getByRole("button", { name: "Annuler" }));

    await passer(m, 3);
    expect(screen.getByRole("status").textContent).toContain(
      "Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.",
    );
    // Answers start empty each time.
    fireEvent.click(within(carte(m)).getByRole("button", { name: "Passer l'évaluation (/20)" }));
    expect(screen.getAllByRole("radio").filter((r) => (r as HTMLInputElement).checked)).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Annuler" }));

    await passer(m, 4);
    expect(screen.getByRole("status").textContent).toContain(
      `Évaluation réussie pour « ${m.nom} » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`,
    );
    await waitFor(() => expect(within(carte(m)).getByText("Réussi")).toBeTruthy());
    expect(screen.getByText(/^Apprenant :/).textContent).toContain("Progression : 1 module(s) réussi(s) sur 5");

    fireEvent.click(within(carte(m)).getByRole("button", { name: "Certificat officiel" }));
    const titre = screen.getByRole("dialog", { name: "Titre officiel KALIXO" });
    expect(within(titre).getByRole("heading", { name: "Certificat de réussite KALIXO" })).toBeTruthy();
    for (const t of [
      "Réf. : CERT-NDR-MODULE1-4577",
      "Réussite : 18/11/2026",
      "Délivré le : 18/11/2026",
      "CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE",
      APPRENANT,
      `KALIXO certifie que ${APPRENANT} a réussi le module « ${m.nom} » de KALIXO Nidora Pro avec la note vérifiée de 16/20.`,
      "Fait à Brazzaville, le 18/11/2026",
      "POUR KALIXO",
    ]) {
      expect(within(titre).getByText(t)).toBeTruthy();
    }
    expect(within(titre).getByRole("img", { name: "Cachet de l'émetteur" }).getAttribute("src")).toMatch(/^data:image\/svg\+xml/);
    fireEvent.click(within(titre).getByRole("button", { name: "Télécharger en PDF officiel" }));
    expect((await within(titre).findByRole("status")).textContent).toBe("Fichier « Certificat-KALIXO-CERT-NDR-MODULE1-4577.pdf » téléchargé.");
    expect(sauver.appels).toEqual([expect.objectContaining({ nomFichier: "Certificat-KALIXO-CERT-NDR-MODULE1-4577.pdf", ouvrirApres: true })]);
    fireEvent.click(within(titre).getByRole("button", { name: "Fermer" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  }, 30_000);

  it("shows the diploma card only when all five modules pass", async () => {
    for (const m of CATALOGUE.slice(0, 4)) {
      await ecrireFormation({ id: `${APPRENANT}::${m.id}`, apprenant_id: APPRENANT, module_id: m.id, etat: "reussi", note: 14, reference: `CERT-NDR-${m.id.toUpperCase()}-1234` });
    }
    await ecrireFormation({ id: `${APPRENANT}::module5`, apprenant_id: APPRENANT, module_id: "module5", etat: "en_cours", note: 12, reference: "CERT-NDR-MODULE5-1234" });
    await monter();
    expect(screen.queryByText("Diplôme officiel KALIXO de fin de formation acquis")).toBeNull();
    expect(screen.queryByRole("button", { name: "Ouvrir le diplôme officiel KALIXO" })).toBeNull();

    await passer(CATALOGUE[4], 5);
    expect(await screen.findByText("Diplôme officiel KALIXO de fin de formation acquis")).toBeTruthy();
    expect(screen.getByText("Tous les 5 modules ont atteint le seuil de 14/20.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Ouvrir le diplôme officiel KALIXO" }));
    const titre = screen.getByRole("dialog", { name: "Titre officiel KALIXO" });
    expect(within(titre).getByRole("heading", { name: "Diplôme officiel KALIXO" })).toBeTruthy();
    expect(within(titre).getByText("Réf. : DIPL-NDR-4577")).toBeTruthy();
    expect(within(titre).getByText("DIPLÔME OFFICIEL KALIXO DE FIN DE FORMATION")).toBeTruthy();
  }, 30_000);
});
