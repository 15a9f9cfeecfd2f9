import { describe, expect, it } from "vitest";
import { selectionnerAVenir } from "../croissance/a-venir";
import { moduleParId } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { structureParDefaut } from "../../socle/registres/structure";
import {
  AGES_CONTACTS,
  calendrierVaccinal,
  decalerDate,
  entreesCalendrier,
  optionsContacts,
  STATUT_ADMINISTRE,
  STATUT_PROGRAMME,
  STATUT_REPORTE,
  titreCalendrier,
  valeursDose,
} from "./calendrier";
import { construireCalendrier, nomFichierCalendrier } from "./document-calendrier";

const [BCG, PENTA1, PENTA2, PENTA3, ROUGEOLE1, ROUGEOLE2] = optionsContacts();

function dose(contact: string, injection: string, statut: string, autres: Valeurs = {}): Valeurs {
  return { id: `${contact}-${injection}-${statut}`, nom_vaccin: contact, date_injection: injection, date_rappel: injection, statut, est_formation: false, ...autres };
}

/** "contact: due → late" for each line. */
const dates = (naissance: string, doses: Valeurs[] = []) => calendrierVaccinal(naissance, doses, "01/01/2030")!.map((l) => `${l.duLe} → ${l.retardApres}`);

describe("the contacts", () => {
  it("are the options of the vaccine field, each with its age from the ages table", () => {
    const options = optionsContacts();
    expect(options).toHaveLength(6);
    expect(AGES_CONTACTS).toHaveLength(options.length);
    options.forEach((o, i) => expect(o.endsWith(` (${AGES_CONTACTS[i].age})`)).toBe(true));
    const statuts = moduleParId("module1").champs.find((c) => c.cle === "statut")?.options;
    expect(statuts).toEqual(expect.arrayContaining([STATUT_ADMINISTRE, STATUT_PROGRAMME, STATUT_REPORTE]));
  });

  it("show the name without the age, and the age apart", () => {
    const l = calendrierVaccinal("12/05/2026", [], "12/05/2026")!;
    expect(l.map((x) => [x.nom, x.age])).toEqual([
      ["BCG + Polio 0", "Naissance"],
      ["Penta 1 + Polio 1 + PCV13 + Rota", "6 sem."],
      ["Penta 2 + Polio 2 + PCV13 + Rota", "10 sem."],
      ["Penta 3 + Polio 3 + VPI", "14 sem."],
      ["Rougeole 1 + Fièvre Jaune + Vit. A", "9 mois"],
      ["Rappel Rougeole 2 + Méningite", "15–18 mois"],
    ]);
  });

  it.each<[string, unknown]>([
    ["no date of birth", undefined],
    ["an empty one", ""],
    ["an impossible one", "31/02/2026"],
    ["another shape", "2026-05-12"],
  ])("are not computed without a real date of birth: %s", (_n, naissance) => {
    expect(calendrierVaccinal(naissance, [], "01/01/2027")).toBeNull();
  });
});

describe("due and late dates", () => {
  it.each<[string, string, string[]]>([
    [
      "an ordinary birth",
      "12/05/2026",
      ["12/05/2026 → 09/06/2026", "23/06/2026 → 21/07/2026", "21/07/2026 → 18/08/2026", "18/08/2026 → 15/09/2026", "12/02/2027 → 12/03/2027", "12/08/2027 → 12/11/2027"],
    ],
    [
      "born on 31 December (months end on the 30th, the year turns)",
      "31/12/2025",
      ["31/12/2025 → 28/01/2026", "11/02/2026 → 11/03/2026", "11/03/2026 → 08/04/2026", "08/04/2026 → 06/05/2026", "30/09/2026 → 28/10/2026", "31/03/2027 → 30/06/2027"],
    ],
    [
      "born on 29 February",
      "29/02/2024",
      ["29/02/2024 → 28/03/2024", "11/04/2024 → 09/05/2024", "09/05/2024 → 06/06/2024", "06/06/2024 → 04/07/2024", "29/11/2024 → 27/12/2024", "29/05/2025 → 29/08/2025"],
    ],
    [
      "born on 31 January (15 months end in April)",
      "31/01/2026",
      ["31/01/2026 → 28/02/2026", "14/03/2026 → 11/04/2026", "11/04/2026 → 09/05/2026", "09/05/2026 → 06/06/2026", "31/10/2026 → 28/11/2026", "30/04/2027 → 31/07/2027"],
    ],
    [
      "born on 30 May, 9 months in a leap February",
      "30/05/2023",
      ["30/05/2023 → 27/06/2023", "11/07/2023 → 08/08/2023", "08/08/2023 → 05/09/2023", "05/09/2023 → 03/10/2023", "29/02/2024 → 28/03/2024", "30/08/2024 → 30/11/2024"],
    ],
    [
      "born on 31 May, 9 months in a common February",
      "31/05/2022",
      ["31/05/2022 → 28/06/2022", "12/07/2022 → 09/08/2022", "09/08/2022 → 06/09/2022", "06/09/2022 → 04/10/2022", "28/02/2023 → 28/03/2023", "31/08/2023 → 30/11/2023"],
    ],
  ])("%s", (_n, naissance, attendu) => {
    expect(dates(naissance)).toEqual(attendu);
  });

  it.each<[string, { jours: number } | { mois: number }, string | null]>([
    ["31/01/2026", { mois: 1 }, "28/02/2026"],
    ["31/01/2024", { mois: 1 }, "29/02/2024"],
    ["31/03/2026", { mois: -1 }, "28/02/2026"],
    ["15/11/2026", { mois: 3 }, "15/02/2027"],
    ["28/02/2026", { jours: 1 }, "01/03/2026"],
    ["28/02/2024", { jours: 1 }, "29/02/2024"],
    // The change to summer time (late March) adds no hour to a day.
    ["28/03/2026", { jours: 2 }, "30/03/2026"],
    ["30/02/2026", { jours: 1 }, null],
  ])("%s shifted by %o", (date, ecart, attendu) => {
    expect(decalerDate(date, ecart)).toBe(attendu);
  });
});

describe("the nurse's date", () => {
  const N = "12/05/2026";

  it.each<[string, Valeurs[], string[]]>([
    [
      "a booster after the dose dates the next contact only, late 28 days after it",
      [dose(BCG, "13/05/2026", STATUT_ADMINISTRE, { date_rappel: "30/06/2026" })],
      ["12/05/2026 → 09/06/2026", "30/06/2026 → 28/07/2026", "21/07/2026 → 18/08/2026", "18/08/2026 → 15/09/2026", "12/02/2027 → 12/03/2027", "12/08/2027 → 12/11/2027"],
    ],
    [
      "a booster on the dose's own day is no nurse's date",
      [dose(BCG, "13/05/2026", STATUT_ADMINISTRE, { date_rappel: "13/05/2026" })],
      ["12/05/2026 → 09/06/2026", "23/06/2026 → 21/07/2026", "21/07/2026 → 18/08/2026", "18/08/2026 → 15/09/2026", "12/02/2027 → 12/03/2027", "12/08/2027 → 12/11/2027"],
    ],
    [
      "only the latest validated dose of the previous contact counts",
      [
        dose(PENTA1, "23/06/2026", STATUT_ADMINISTRE, { date_rappel: "01/08/2026" }),
        dose(PENTA1, "30/06/2026", STATUT_ADMINISTRE, { date_rappel: "30/06/2026" }),
      ],
      ["12/05/2026 → 09/06/2026", "23/06/2026 → 21/07/2026", "21/07/2026 → 18/08/2026", "18/08/2026 → 15/09/2026", "12/02/2027 → 12/03/2027", "12/08/2027 → 12/11/2027"],
    ],
    [
      "a dose not validated gives no date",
      [dose(PENTA2, "21/07/2026", STATUT_PROGRAMME, { date_rappel: "10/09/2026" }), dose(PENTA2, "21/07/2026", STATUT_REPORTE, { date_rappel: "10/09/2026" })],
      ["12/05/2026 → 09/06/2026", "23/06/2026 → 21/07/2026", "21/07/2026 → 18/08/2026", "18/08/2026 → 15/09/2026", "12/02/2027 → 12/03/2027", "12/08/2027 → 12/11/2027"],
    ],
    [
      "a training dose gives no date",
      [dose(PENTA2, "21/07/2026", STATUT_ADMINISTRE, { date_rappel: "10/09/2026", est_formation: true })],
      ["12/05/2026 → 09/06/2026", "23/06/2026 → 21/07/2026", "21/07/2026 → 18/08/2026", "18/08/2026 → 15/09/2026", "12/02/2027 → 12/03/2027", "12/08/2027 → 12/11/2027"],
    ],
    [
      "the last contact's late date moves with its due date, three months after",
      [dose(ROUGEOLE1, "12/02/2027", STATUT_ADMINISTRE, { date_rappel: "31/08/2027" })],
      ["12/05/2026 → 09/06/2026", "23/06/2026 → 21/07/2026", "21/07/2026 → 18/08/2026", "18/08/2026 → 15/09/2026", "12/02/2027 → 12/03/2027", "31/08/2027 → 30/11/2027"],
    ],
  ])("%s", (_n, doses, attendu) => {
    expect(dates(N, doses)).toEqual(attendu);
  });

  it("is marked on its line", () => {
    const l = calendrierVaccinal(N, [dose(BCG, "13/05/2026", STATUT_ADMINISTRE, { date_rappel: "30/06/2026" })], "01/06/2026")!;
    expect(l.map((x) => x.dateSoignant)).toEqual([false, true, false, false, false, false]);
  });
});

describe("the state of a contact", () => {
  const N = "12/05/2026";
  // Penta 1: due 23/06/2026, late after 21/07/2026.
  const etat = (doses: Valeurs[], jour = "10/07/2026") => calendrierVaccinal(N, doses, jour)![1].libelleEtat;

  it.each<[string, Valeurs[], string, string]>([
    ["before the due date", [], "22/06/2026", "À venir"],
    ["on the due date", [], "23/06/2026", "À faire"],
    ["on the late date", [], "21/07/2026", "À faire"],
    ["the day after the late date", [], "22/07/2026", "En retard"],
    ["done, the earliest validated dose", [dose(PENTA1, "30/06/2026", STATUT_ADMINISTRE), dose(PENTA1, "25/06/2026", STATUT_ADMINISTRE)], "10/07/2026", "Fait le 25/06/2026"],
    ["done even when late", [dose(PENTA1, "01/09/2026", STATUT_ADMINISTRE)], "10/10/2026", "Fait le 01/09/2026"],
    ["done beats postponed", [dose(PENTA1, "25/06/2026", STATUT_ADMINISTRE), dose(PENTA1, "01/07/2026", STATUT_REPORTE)], "10/07/2026", "Fait le 25/06/2026"],
    ["postponed: the latest dose", [dose(PENTA1, "25/06/2026", STATUT_PROGRAMME), dose(PENTA1, "01/07/2026", STATUT_REPORTE)], "10/07/2026", "Reporté"],
    ["postponed beats scheduled", [dose(PENTA1, "20/06/2026", STATUT_REPORTE), dose(PENTA1, "20/06/2026", STATUT_PROGRAMME, { modifie_le: "2026-06-01T00:00:00.000Z" }), dose(PENTA1, "20/06/2026", STATUT_REPORTE, { id: "b", modifie_le: "2026-06-02T00:00:00.000Z" })], "10/07/2026", "Reporté"],
    ["a postponement followed by a later dose is no longer postponed", [dose(PENTA1, "25/06/2026", STATUT_REPORTE), dose(PENTA1, "05/07/2026", STATUT_PROGRAMME)], "10/07/2026", "Programmé le 05/07/2026"],
    ["scheduled: the latest scheduled date", [dose(PENTA1, "28/07/2026", STATUT_PROGRAMME), dose(PENTA1, "05/08/2026", STATUT_PROGRAMME)], "25/07/2026", "Programmé le 05/08/2026"],
    ["a training dose is ignored", [dose(PENTA1, "25/06/2026", STATUT_ADMINISTRE, { est_formation: true })], "25/07/2026", "En retard"],
    ["another contact's dose is ignored", [dose(PENTA2, "25/06/2026", STATUT_ADMINISTRE)], "25/07/2026", "En retard"],
    ["a status outside the rules is ignored", [dose(PENTA1, "25/06/2026", "Rappel imminent")], "10/07/2026", "À faire"],
  ])("%s", (_n, doses, jour, attendu) => {
    expect(etat(doses, jour)).toBe(attendu);
  });

  it("reads thousands of records, each contact from its own", () => {
    const doses: Valeurs[] = [];
    for (let i = 0; i < 10_000; i++) doses.push(dose(i % 2 ? PENTA3 : "Autre vaccin", "10/07/2026", STATUT_PROGRAMME, { id: `d${i}` }));
    doses.push(dose(BCG, "13/05/2026", STATUT_ADMINISTRE));
    const l = calendrierVaccinal(N, doses, "10/07/2026")!;
    expect(l.map((x) => x.libelleEtat)).toEqual(["Fait le 13/05/2026", "À faire", "À venir", "Programmé le 10/07/2026", "À venir", "À venir"]);
  });
});

describe("recording a dose", () => {
  const l = calendrierVaccinal("12/05/2026", [], "10/07/2026")!;
  it.each<[string, number, Valeurs]>([
    ["a contact: the next contact's due date as booster", 1, { nom_vaccin: PENTA1, date_injection: "10/07/2026", date_rappel: "21/07/2026" }],
    ["the last contact: today", 5, { nom_vaccin: ROUGEOLE2, date_injection: "10/07/2026", date_rappel: "10/07/2026" }],
  ])("%s", (_n, rang, attendu) => {
    expect(valeursDose(l, rang, "10/07/2026")).toEqual(attendu);
  });
});

describe("the home card", () => {
  const AUJOURDHUI = "10/07/2026";
  const visite = (code: string, date: string): Valeurs => ({ id: code, code_rdv: code, date_rdv: date, statut: "Rendez-vous confirmé", nom_praticien: "Dr Mabiala", est_formation: false });
  const rappel = (code: string, injection: string, rappelLe: string): Valeurs => ({ ...dose(PENTA3, injection, STATUT_ADMINISTRE), id: code, code_vaccin: code, date_rappel: rappelLe });
  const carte = (naissance: string | undefined, vaccinations: Valeurs[], visites: Valeurs[] = []) =>
    selectionnerAVenir(vaccinations, visites, AUJOURDHUI, 5, entreesCalendrier(naissance, vaccinations, AUJOURDHUI)).map(
      (e) => `${e.date} ${e.code || e.libelle}${e.enRetard ? " (en retard)" : ""}${e.calendrier ? " [calendrier]" : ""}`,
    );

  it.each<[string, string | undefined, Valeurs[], Valeurs[], string[]]>([
    ["without a date of birth the boosters stay", undefined, [rappel("V1", "01/06/2026", "20/07/2026")], [visite("R1", "15/07/2026")], ["15/07/2026 R1", "20/07/2026 V1"]],
    [
      "with one, the contacts due, late or within 30 days replace them; a booster is shown once, as the next contact's date",
      "12/05/2026",
      [rappel("V1", "01/06/2026", "20/07/2026"), dose(BCG, "13/05/2026", STATUT_ADMINISTRE)],
      [visite("R1", "15/07/2026")],
      [`23/06/2026 ${PENTA1} [calendrier]`, "15/07/2026 R1", `20/07/2026 ${ROUGEOLE1} [calendrier]`, `21/07/2026 ${PENTA2} [calendrier]`],
    ],
    [
      "late contacts are marked, scheduled and postponed ones are left out, oldest first, five at most",
      "01/01/2025",
      [dose(PENTA2, "20/07/2026", STATUT_PROGRAMME), dose(PENTA3, "01/07/2026", STATUT_REPORTE)],
      [visite("R2", "13/07/2026"), visite("R1", "12/07/2026")],
      [
        `01/01/2025 ${BCG} (en retard) [calendrier]`,
        `12/02/2025 ${PENTA1} (en retard) [calendrier]`,
        `01/10/2025 ${ROUGEOLE1} (en retard) [calendrier]`,
        `01/04/2026 ${ROUGEOLE2} (en retard) [calendrier]`,
        "12/07/2026 R1",
      ],
    ],
    ["a contact beyond 30 days is not shown", "01/07/2026", [dose(BCG, "01/07/2026", STATUT_ADMINISTRE)], [], []],
  ])("%s", (_n, naissance, vaccinations, visites, attendu) => {
    expect(carte(naissance, vaccinations, visites)).toEqual(attendu);
  });
});

describe("the document", () => {
  const lignes = calendrierVaccinal("12/05/2026", [dose(BCG, "13/05/2026", STATUT_ADMINISTRE)], "10/07/2026")!;
  it.each<[string, string | undefined, string, string]>([
    ["with a first name", "Léa", "Calendrier vaccinal de Léa", "Calendrier vaccinal — Léa"],
    ["without one", undefined, "Calendrier vaccinal", "Calendrier vaccinal"],
    ["with a blank one", "  ", "Calendrier vaccinal", "Calendrier vaccinal"],
  ])("is titled %s", (_n, prenom, document, ecran) => {
    const m = construireCalendrier(lignes, { ...structureParDefaut(), bebePrenom: prenom }, "10/07/2026");
    expect(m.titre).toBe(document);
    expect(titreCalendrier(prenom)).toBe(ecran);
  });

  it("is an A4 portrait table of the calendar, signed, saved under its own name", () => {
    const m = construireCalendrier(lignes, structureParDefaut(), "10/07/2026");
    expect(m).toMatchObject({ orientation: "portrait", signable: true, dateDocument: "10/07/2026", entetes: ["Contact", "Âge", "Date prévue", "État"] });
    expect(m.lignes.slice(0, 3)).toEqual([
      ["BCG + Polio 0", "Naissance", "12/05/2026", "Fait le 13/05/2026"],
      ["Penta 1 + Polio 1 + PCV13 + Rota", "6 sem.", "23/06/2026", "À faire"],
      ["Penta 2 + Polio 2 + PCV13 + Rota", "10 sem.", "21/07/2026", "À venir"],
    ]);
    expect(nomFichierCalendrier(1796126419006.7)).toBe("calendrier-vaccinal-1796126419006.pdf");
  });
});
