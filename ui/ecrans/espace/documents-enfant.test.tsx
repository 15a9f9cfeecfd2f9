// @vitest-environment jsdom
// What every renderer of a module document shows of the child and of decimal measurements: the A4
// viewer, the PDF description and the print page, for record sheets, statements and blank forms.
import { cleanup, render, screen } from "@testing-library/react";
import type { Content } from "pdfmake/interfaces";
import { afterEach, describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { structureParDefaut, type Structure } from "../../socle/registres/structure";
import { ApercuA4 } from "../../documents/apercu/ApercuA4";
import { htmlImpression } from "../../documents/impression/html";
import { dispositionParDefaut } from "../../documents/modele/disposition";
import { construireFiche, construireFicheVierge, construireListe, ligneEnfant, type DocumentModel } from "../../documents/modele/document";
import { descriptionPdf } from "../../documents/pdf/description";

afterEach(() => cleanup());

const module2 = CATALOGUE[1];
const mesure: Valeurs = { id: "m-1", code_mesure: "CRO-1", date_mesure: "02/12/2026", poids_kg: 7.8, taille_cm: 68.25, perimetre_cranien_cm: 1234.5, quantite: 2 };

const profil = (cases: Partial<Structure>): Structure => ({ ...structureParDefaut(), ...cases });

const documents: [string, (s: Structure) => DocumentModel][] = [
  ["record sheet", (s) => construireFiche(module2, mesure, s, "portrait")],
  ["statement", (s) => construireListe(module2, [mesure], s, "landscape", dispositionParDefaut(), "État — Croissance")],
  ["blank form", (s) => construireFicheVierge(module2, s, "landscape")],
];

/** The texts of the PDF description, in order. */
function textesPdf(m: DocumentModel): string[] {
  const textes: string[] = [];
  const parcourir = (c: unknown): void => {
    if (Array.isArray(c)) c.forEach(parcourir);
    else if (c && typeof c === "object") {
      const o = c as Record<string, unknown>;
      if (typeof o.text === "string") textes.push(o.text);
      for (const cle of ["columns", "stack", "table", "body"]) if (cle in o) parcourir(o[cle]);
    }
  };
  parcourir(descriptionPdf(m).content as Content[]);
  return textes;
}

function rendreApercu(m: DocumentModel) {
  return render(<ApercuA4 {...m} onChangerOrientation={() => {}} onImprimer={() => {}} onTelechargerPdf={() => {}} onFermer={() => {}} />);
}

describe("the child named on documents", () => {
  it.each([
    [{ bebePrenom: "Nala", bebeNaissance: "12/03/2026" }, "Enfant : Nala · né(e) le 12/03/2026"],
    [{ bebePrenom: "  Nala " }, "Enfant : Nala"],
    [{ bebeNaissance: "12/03/2026", bebeSexe: "F" as const }, "Enfant : né(e) le 12/03/2026"],
    [{ bebeSexe: "M" as const }, undefined],
    [{}, undefined],
  ])("profile %j gives %j", (cases, attendu) => {
    expect(ligneEnfant(profil(cases))).toBe(attendu);
  });

  it.each(documents)("%s: the line under the header in the viewer, the PDF and the print, between the header and the title", (_, construire) => {
    const m = construire(profil({ bebePrenom: "Nala", bebeNaissance: "12/03/2026" }));
    const ligne = "Enfant : Nala · né(e) le 12/03/2026";

    const pdf = textesPdf(m);
    expect(pdf.indexOf(ligne)).toBeGreaterThan(pdf.findIndex((t) => t.startsWith("Mon Entreprise")));
    expect(pdf.indexOf(ligne)).toBeLessThan(pdf.indexOf(m.titre.toLocaleUpperCase("fr-FR")));

    const html = htmlImpression(m, { numerotation: false });
    expect(html).toMatch(/<div class="entete">.*<\/div>\n<p class="enfant">Enfant : Nala · né\(e\) le 12\/03\/2026<\/p>\n<h1>/s);

    rendreApercu(m);
    const enfant = screen.getByText(ligne);
    const titre = screen.getByRole("heading", { name: m.titre.toLocaleUpperCase("fr-FR") });
    expect(enfant.compareDocumentPosition(titre) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(document.querySelector(".apercu-a4-entete")!.compareDocumentPosition(enfant) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it.each(documents)("%s: nothing changes without a profile", (_, construire) => {
    const m = construire(structureParDefaut());
    expect(m.enfant).toBeUndefined();
    expect(textesPdf(m).join("\n")).not.toContain("Enfant");
    expect(htmlImpression(m, { numerotation: false })).not.toContain("Enfant");
    rendreApercu(m);
    expect(screen.queryByText(/^Enfant/)).toBeNull();
  });
});

describe("decimals on documents", () => {
  it("record sheet and statement write decimal measurements in French notation in the viewer, the PDF and the print", () => {
    for (const [, construire] of documents.slice(0, 2)) {
      const m = construire(structureParDefaut());
      const cellules = m.lignes.flat();
      expect(cellules).toEqual(expect.arrayContaining(["7,8", "68,25", "1 234,5"]));
      expect(cellules.join(" ")).not.toMatch(/\d\.\d/);
      expect(textesPdf(m)).toEqual(expect.arrayContaining(["7,8", "68,25", "1 234,5"]));
      const html = htmlImpression(m, { numerotation: false });
      for (const t of [">7,8<", ">68,25<", ">1 234,5<"]) expect(html).toContain(t);
      rendreApercu(m);
      for (const t of ["7,8", "68,25", "1 234,5"]) expect(screen.getByRole("cell", { name: t })).toBeTruthy();
      cleanup();
    }
  });

  it("an integer count keeps its digits, an empty decimal stays empty, a stored text that is no number stays as it is", () => {
    const fiche = construireFiche(module2, { ...mesure, poids_kg: "", taille_cm: "environ 70" }, structureParDefaut(), "portrait");
    const valeur = (libelle: string) => fiche.lignes.find((l) => l[0] === libelle)?.[1];
    expect(valeur("Poids (kg)")).toBe("—");
    expect(valeur("Taille (cm)")).toBe("environ 70");
    expect(valeur("Nb dents")).toBe("2");
    const liste = construireListe(module2, [{ ...mesure, poids_kg: "" }], structureParDefaut(), "landscape", dispositionParDefaut(), "État");
    expect(liste.lignes[0][liste.entetes.indexOf("Poids (kg)")]).toBe("");
  });
});
