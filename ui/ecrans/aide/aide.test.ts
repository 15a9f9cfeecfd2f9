import { describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { FieldDefinition, ModuleDefinition } from "../../socle/registres/catalogue-types";
import { champsARenseigner, pageModule } from "./aide";
import { ADRESSE_PORTAIL } from "./editeur";

const champ = (cle: string, obligatoire = false): FieldDefinition => ({ cle, libelle: `Libellé ${cle}`, type: "texte", obligatoire });
const module = (champs: FieldDefinition[], documents: ModuleDefinition["documents"] = []): ModuleDefinition => ({
  ...CATALOGUE[0],
  nom: "Registre test",
  objetCentral: "Objet test",
  champs,
  documents,
});

describe("module guide page", () => {
  it.each<[string, FieldDefinition[], string[]]>([
    ["the required fields, in field order", [champ("a"), champ("b", true), champ("c"), champ("d", true)], ["Libellé b", "Libellé d"]],
    ["the first four fields when none is required", ["a", "b", "c", "d", "e"].map((c) => champ(c)), ["Libellé a", "Libellé b", "Libellé c", "Libellé d"]],
    ["every field when fewer than four and none required", [champ("a"), champ("b")], ["Libellé a", "Libellé b"]],
  ])("fields to fill: %s", (_n, champs, attendu) => {
    expect(champsARenseigner(module(champs))).toEqual(attendu);
  });

  it("names the first document, else a plain A4 document", () => {
    const m = module([champ("a", true)], [{ id: "d1", nom: "Relevé A4", format: "A4", signable: true }, { id: "d2", nom: "Autre", format: "A4", signable: true }]);
    expect(pageModule(m).objet).toBe("Objet géré : Objet test · Document associé : Relevé A4.");
    expect(pageModule(module([champ("a", true)])).objet).toBe("Objet géré : Objet test · Document associé : Document A4.");
  });

  it("the vaccination module's page", () => {
    const page = pageModule(CATALOGUE[0]);
    expect(page.titre).toBe(`Module : ${CATALOGUE[0].nom}`);
    expect(page.bouton).toBe(`Ouvrir ${CATALOGUE[0].nom}`);
    expect(page.etapes).toHaveLength(4);
    expect(page.etapes[1]).toBe(
      "Renseignez les champs obligatoires : Code dose, Date vaccin, Prochain rappel, Vaccin (Calendrier PEV), PMI / Clinique / Hôpital, N° lot / Âge bébé, Nb doses, Frais vaccin/carnet, Payé, Statut dose.",
    );
  });
});

it("the portal address is one the desktop host agrees to open", () => {
  expect(["https://wa.me/", "https://boutique.kalixo.app/", "https://www.kalixo.app/"].some((p) => ADRESSE_PORTAIL.startsWith(p))).toBe(true);
});
