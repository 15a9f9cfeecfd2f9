import { afterEach, describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { appliquerCalculs } from "../../socle/registres/catalogue-regles";
import { MESSAGE_CSV_ILLISIBLE, MESSAGE_CSV_VIDE, analyserCsv, construireCsv, enregistrementsDepuisCsv, nomFichierCsv } from "./csv";
import { definirHorloge } from "../../socle/commun/formats";

const [module1, , , , module5] = CATALOGUE;

afterEach(() => definirHorloge());

function exemple(valeurs: Valeurs): Valeurs {
  return appliquerCalculs(module1, { ...module1.exemples[0], ...valeurs });
}

describe("CSV export", () => {
  it("writes the BOM, the full labels, CRLF between lines and plain numbers", () => {
    const texte = construireCsv(module1, [exemple({ quantite: 2, prix_unitaire: 1500, montant_verse: 1000 })]);
    const octets = new TextEncoder().encode(texte);
    expect([...octets.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const lignes = texte.slice(1).split("\r\n");
    expect(lignes).toHaveLength(2);
    expect(lignes[0].startsWith("Code dose;Date vaccin;Prochain rappel;Vaccin (Calendrier PEV);")).toBe(true);
    expect(lignes[1]).toContain(";2;1500;3000;1000;2000;");
    expect(texte.endsWith("\r\n")).toBe(false);
  });

  it.each([
    ["fièvre; repos", '"fièvre; repos"'],
    ['dit "ok"', '"dit ""ok"""'],
    ["ligne 1\nligne 2", '"ligne 1\nligne 2"'],
    ["a, b", "a, b"],
  ])("quotes %j as %j", (note, attendu) => {
    const texte = construireCsv(module1, [exemple({ observations: note })]);
    expect(texte.endsWith(`;${attendu}`)).toBe(true);
  });

  it("names the file after the module and the local date", () => {
    expect(nomFichierCsv("module1", new Date(2026, 11, 1))).toBe("module1-01-12-2026.csv");
  });
});

describe("CSV grammar", () => {
  it.each<[string, string[][]]>([
    ['a;b\r\n"x;y";"z\r\nw"\n', [["a", "b"], ["x;y", "z\r\nw"]]],
    ['a;b\n"dit ""ok""";  c  \n', [["a", "b"], ['dit "ok"', "c"]]],
    ["a,b\n1,2\n", [["a", "b"], ["1", "2"]]],
    ["\uFEFFa;b\n\n   \n1;2", [["a", "b"], ["1", "2"]]],
    ['a;b\nab"c;d"e;f', [["a", "b"], ["abc;de", "f"]]],
    ["a;b\n;\n", [["a", "b"], ["", ""]]],
  ])("%j", (texte, attendu) => {
    expect(analyserCsv(texte)).toEqual(attendu);
  });
});

describe("CSV import", () => {
  it("reads back an exported note with separator, line break and quotes unchanged, totals recomputed", () => {
    const note = 'fièvre; repos\nle "soir"';
    const source = [exemple({ observations: note, quantite: 3, prix_unitaire: 2000, montant_verse: 1000 })];
    const resultat = enregistrementsDepuisCsv(module1, construireCsv(module1, source));
    expect(resultat.ok).toBe(true);
    if (!resultat.ok) return;
    expect(resultat.enregistrements).toHaveLength(1);
    const attendu: Valeurs = { est_exemple: false };
    for (const c of module1.champs) attendu[c.cle] = source[0][c.cle];
    expect(resultat.enregistrements[0]).toEqual({ ...attendu, montant_total: 6000, reste_a_payer: 5000 });
  });

  it("maps a comma header by key, cleans numbers and fills empty auto fields", () => {
    const instant = new Date(2026, 10, 18, 10, 0, 4).getTime();
    definirHorloge(() => instant);
    const texte = "numero_piece,Date achat,MONTANT,inconnue,montant\n,,\"1 500,50\",zz,\n BUD-1 ,24/11/2026,abc,,7 000\n";
    const resultat = enregistrementsDepuisCsv(module5, texte);
    expect(resultat.ok).toBe(true);
    if (!resultat.ok) return;
    const [premier, second] = resultat.enregistrements;
    // The later "montant" column wins over "MONTANT"; an empty cell counts 0.
    expect(premier.montant).toBe(0);
    expect(second.montant).toBe(7000);
    expect(premier.numero_piece).toBe(`CAI-2026-${String(instant).slice(-4)}`);
    expect(premier.date_operation).toBe("18/11/2026");
    expect(second).toMatchObject({ numero_piece: "BUD-1", date_operation: "24/11/2026", est_exemple: false });
    expect(Object.keys(second)).not.toContain("inconnue");

    const seul = enregistrementsDepuisCsv(module5, "montant;statut\n1 500,50;Payée\n");
    expect(seul.ok && seul.enregistrements[0].montant).toBe(1500.5);
  });

  // Texts that a spreadsheet would run as formulas, and texts that merely look like the mark.
  const textes: [string, string, string][] = [
    ["=HYPERLINK(\"http://x\";\"clic\")", "Pharmacie", "\"'=HYPERLINK"],
    ["+242 06 000 00 00", "-5 couches", "'+242 06 000 00 00"],
    ["@SOMME(A1:A9)", "\tcaché", "'@SOMME(A1:A9)"],
    ["'=déjà marqué", "''+deux marques", "''=déjà marqué"],
    ["'apostrophe d'abord", "=1+1\r\nsuite", "'apostrophe d'abord"],
    ["\rretour", "ordinaire", "\"'\rretour\""],
  ];
  it.each(textes)("writes %j behind one \"'\" and reads it back as it was, numbers untouched", (libelle, reference, debutCellule) => {
    const source = [
      appliquerCalculs(module5, { numero_piece: "CAI-1", date_operation: "02/12/2026", libelle_operation: libelle, reference_suivi: reference, montant: -1234.5 }),
    ];
    const texte = construireCsv(module5, source);
    const ligne = texte.slice(texte.indexOf("\r\n") + 2);
    expect(ligne.startsWith(`CAI-1;02/12/2026;;${debutCellule}`)).toBe(true);
    // A negative amount is a number: written plain, as the format says.
    expect(ligne).toContain(";-1234.5;");
    const relu = enregistrementsDepuisCsv(module5, texte);
    if (!relu.ok) throw new Error(relu.message);
    expect(relu.enregistrements).toHaveLength(1);
    expect(relu.enregistrements[0]).toMatchObject({ libelle_operation: libelle, reference_suivi: reference, montant: -1234.5 });
  });

  it("takes away only the mark before a formula-like text, in text and number columns alike", () => {
    const relu = enregistrementsDepuisCsv(module5, "libelle_operation;reference_suivi;montant\n'-x;'x;'-12\n");
    expect(relu.ok && relu.enregistrements[0]).toMatchObject({ libelle_operation: "-x", reference_suivi: "'x", montant: -12 });
  });

  it("refuses a file cut inside a quoted value", () => {
    expect(enregistrementsDepuisCsv(module5, 'libelle_operation;montant\nCouches;5\n"Lait;7\nBiberon;3\n')).toEqual({ ok: false, message: MESSAGE_CSV_ILLISIBLE });
  });

  it.each([["Code dose;Date vaccin\r\n"], [""], ["\uFEFF\n\n"]])("refuses %j with the no-data message", (texte) => {
    expect(enregistrementsDepuisCsv(module1, texte)).toEqual({ ok: false, message: MESSAGE_CSV_VIDE });
  });
});
