import { describe, expect, it } from "vitest";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { EXEMPLES } from "../../socle/registres/exemples";
import { selectionnerAVenir } from "./a-venir";

const AUJOURDHUI = "13/12/2026";

function vaccin(code: string, injection: string, rappel: string, autres: Valeurs = {}): Valeurs {
  return { id: `id-${code}`, code_vaccin: code, date_injection: injection, date_rappel: rappel, nom_vaccin: "Penta 2 + Polio 2 + PCV13 + Rota (10 sem.)", est_formation: false, ...autres };
}

function visite(code: string, date: string, statut = "Rendez-vous confirmé", autres: Valeurs = {}): Valeurs {
  return { id: `id-${code}`, code_rdv: code, date_rdv: date, statut, nom_praticien: "Dr Mabiala", type_consultation: "Visite mensuelle pédiatre", est_formation: false, ...autres };
}

const codes = (v: readonly Valeurs[], r: readonly Valeurs[], jour = AUJOURDHUI) => selectionnerAVenir(v, r, jour).map((e) => `${e.code}${e.enRetard ? " (en retard)" : ""}`);

describe("what is due next", () => {
  it.each<[string, Valeurs[], Valeurs[], string[]]>([
    ["a booster due today", [vaccin("V1", "01/11/2026", "13/12/2026")], [], ["V1"]],
    ["an overdue booster", [vaccin("V1", "01/10/2026", "20/11/2026")], [], ["V1 (en retard)"]],
    ["a booster on the 30th day", [vaccin("V1", "01/11/2026", "12/01/2027")], [], ["V1"]],
    ["a booster on the 31st day", [vaccin("V1", "01/11/2026", "13/01/2027")], [], []],
    ["a booster given since (later dose)", [vaccin("V1", "01/10/2026", "20/11/2026"), vaccin("V2", "22/11/2026", "20/02/2027")], [], []],
    ["a booster given on its very date", [vaccin("V1", "01/10/2026", "20/11/2026"), vaccin("V2", "20/11/2026", "20/05/2027")], [], []],
    ["a dose before the booster date hides nothing", [vaccin("V1", "01/10/2026", "20/11/2026"), vaccin("V0", "19/11/2026", "19/11/2026")], [], ["V1 (en retard)"]],
    ["a booster not after its own injection date", [vaccin("V1", "13/12/2026", "13/12/2026")], [], []],
    ["a training booster", [vaccin("V1", "01/11/2026", "20/12/2026", { est_formation: true })], [], []],
    [
      "a training dose does not hide a booster",
      [vaccin("V1", "01/10/2026", "20/11/2026"), vaccin("V2", "25/11/2026", "20/05/2027", { est_formation: true })],
      [],
      ["V1 (en retard)"],
    ],
    ["an unreadable booster date", [vaccin("V1", "01/11/2026", "32/12/2026")], [], []],
    ["a confirmed visit today", [], [visite("R1", "13/12/2026")], ["R1"]],
    ["a confirmed visit on the 14th day", [], [visite("R1", "27/12/2026")], ["R1"]],
    ["a confirmed visit on the 15th day", [], [visite("R1", "28/12/2026")], []],
    ["a past confirmed visit", [], [visite("R1", "12/12/2026")], []],
    ["a visit not confirmed", [], [visite("R1", "15/12/2026", "Effectué — RAS")], []],
    ["a training visit", [], [visite("R1", "15/12/2026", "Rendez-vous confirmé", { est_formation: true })], []],
  ])("%s", (_nom, vaccinations, visites, attendu) => {
    expect(codes(vaccinations, visites)).toEqual(attendu);
  });

  it("lists by date, overdue first, at most five, each naming its module, record and date", () => {
    const vaccinations = [
      vaccin("V-A", "01/08/2026", "01/12/2026"),
      vaccin("V-B", "01/09/2026", "20/12/2026"),
      vaccin("V-C", "01/07/2026", "15/11/2026"),
      vaccin("V-D", "01/09/2026", "05/01/2027"),
    ];
    const visites = [visite("R-A", "16/12/2026"), visite("R-B", "20/12/2026"), visite("R-C", "26/12/2026")];
    const r = selectionnerAVenir(vaccinations, visites, AUJOURDHUI);
    expect(r.map((e) => [e.code, e.date, e.enRetard])).toEqual([
      ["V-C", "15/11/2026", true],
      ["V-A", "01/12/2026", true],
      ["R-A", "16/12/2026", false],
      ["V-B", "20/12/2026", false],
      ["R-B", "20/12/2026", false],
    ]);
    expect(r[0]).toEqual({ moduleId: "module1", id: "id-V-C", code: "V-C", date: "15/11/2026", libelle: "Penta 2 + Polio 2 + PCV13 + Rota (10 sem.)", enRetard: true });
    expect(r[2]).toMatchObject({ moduleId: "module4", id: "id-R-A", libelle: "Visite mensuelle pédiatre · Dr Mabiala" });
  });

  it("reads the examples: each booster is followed by a later dose; the confirmed visit shows from 14 days ahead", () => {
    const v = EXEMPLES.module1.map((e, i) => ({ ...e, id: `ex-module1-${i + 1}`, est_formation: false }));
    const r = EXEMPLES.module4.map((e, i) => ({ ...e, id: `ex-module4-${i + 1}`, est_formation: false }));
    expect(codes(v, r, "30/11/2026")).toEqual([]);
    expect(codes(v, r, "01/12/2026")).toEqual(["RDV-NDR-002"]);
    expect(codes(v, r, "16/12/2026")).toEqual([]);
    // Without the 9-month dose, the Penta 1 booster of 22/07/2026 is overdue.
    expect(codes(v.slice(0, 2), r, "01/12/2026")).toEqual(["VAC-NDR-002 (en retard)", "RDV-NDR-002"]);
  });
});
