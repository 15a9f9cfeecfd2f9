import { describe, expect, it } from "vitest";
import {
  MESSAGE_ANNEE,
  MESSAGE_DATE_OBLIGATOIRE,
  MESSAGE_FORMAT,
  MESSAGE_JOUR,
  MESSAGE_MOIS,
  dateChoisie,
  decalerAnnee,
  grilleMois,
  masquerDate,
  moisInitial,
  segmentSousCurseur,
  verifierDateComplete,
  verifierDateEnSortie,
  verifierDatePartielle,
} from "./saisie-date";
import { afficherNombre, lireSaisieNombre } from "../commun/nombres";

describe("date mask", () => {
  it.each([
    ["1", "1"],
    ["12", "12"],
    ["120", "12/0"],
    ["1205", "12/05"],
    ["12/05", "12/05"],
    ["12/05/2", "12/05/2"],
    ["12052026", "12/05/2026"],
    ["12/05/20269", "12/05/2026"],
    ["2026-05-12", "12/05/2026"],
    ["  2026-05-12T10:00", "12/05/2026"],
    ["ab12cd", "12"],
    ["", ""],
  ])("%j → %j", (saisie, attendu) => {
    expect(masquerDate(saisie)).toBe(attendu);
  });
});

describe("date checks", () => {
  it.each([
    ["", true, MESSAGE_DATE_OBLIGATOIRE],
    ["  ", false, ""],
    ["0", true, ""],
    ["00", true, MESSAGE_JOUR],
    ["00/05/2026", true, MESSAGE_JOUR],
    ["32/0", false, MESSAGE_JOUR],
    ["12/13", false, MESSAGE_MOIS],
    ["12/00/2", false, MESSAGE_MOIS],
    ["31/04/2026", true, "La date 31/04/2026 n'existe pas dans le calendrier."],
    ["12/05/1899", true, MESSAGE_ANNEE],
    ["12/05/202", true, ""],
    ["29/02/2028", true, ""],
  ])("partial %j (required %s) → %j", (texte, obligatoire, attendu) => {
    expect(verifierDatePartielle(texte, obligatoire)).toBe(attendu);
  });

  it.each([
    ["29/02/2028", { ok: true, iso: "2028-02-29" }],
    [" 12/05/2026 ", { ok: true, iso: "2026-05-12" }],
    ["29/02/2027", { ok: false, message: "La date 29/02/2027 n'existe pas dans le calendrier." }],
    ["29/02/2100", { ok: false, message: "La date 29/02/2100 n'existe pas dans le calendrier." }],
    ["31/04/2026", { ok: false, message: "La date 31/04/2026 n'existe pas dans le calendrier." }],
    ["00/05/2026", { ok: false, message: "La date 00/05/2026 n'existe pas dans le calendrier." }],
    ["12/05/1899", { ok: false, message: MESSAGE_ANNEE }],
    ["12/05/2101", { ok: false, message: MESSAGE_ANNEE }],
    ["01/01/1900", { ok: true, iso: "1900-01-01" }],
    ["12/13/2026", { ok: false, message: MESSAGE_MOIS }],
    ["12/5/2026", { ok: false, message: MESSAGE_FORMAT }],
    ["2026-05-12", { ok: false, message: MESSAGE_FORMAT }],
  ])("full %j", (texte, attendu) => {
    expect(verifierDateComplete(texte)).toEqual(attendu);
  });

  it("checks on leaving the box", () => {
    expect(verifierDateEnSortie("", true)).toBe(MESSAGE_DATE_OBLIGATOIRE);
    expect(verifierDateEnSortie("", false)).toBe("");
    expect(verifierDateEnSortie("12/05", false)).toBe(MESSAGE_FORMAT);
    expect(verifierDateEnSortie("12/05/2026", true)).toBe("");
  });
});

describe("calendar model", () => {
  it.each([
    [0, [0, 2]],
    [2, [0, 2]],
    [3, [3, 5]],
    [5, [3, 5]],
    [6, [6, 10]],
    [10, [6, 10]],
  ])("caret %i selects %j", (pos, attendu) => {
    expect(segmentSousCurseur(pos)).toEqual(attendu);
  });

  it.each([
    // 1 June 2026 is a Monday; 1 February 2026 a Sunday; 1 February 2028 a Tuesday (leap year).
    [2026, 6, { decalage: 0, nbJours: 30 }],
    [2026, 2, { decalage: 6, nbJours: 28 }],
    [2028, 2, { decalage: 1, nbJours: 29 }],
    [2026, 12, { decalage: 1, nbJours: 31 }],
  ])("month %i-%i", (annee, mois, attendu) => {
    expect(grilleMois(annee, mois)).toEqual(attendu);
  });

  it("keeps the year list within 1920..2050 and opens on the field's date", () => {
    expect(decalerAnnee(1925, -10)).toBe(1920);
    expect(decalerAnnee(2045, 10)).toBe(2050);
    expect(decalerAnnee(2000, -10)).toBe(1990);
    const aujourdhui = new Date(2026, 10, 18);
    expect(moisInitial("12/05/2024", aujourdhui)).toEqual({ annee: 2024, mois: 5 });
    expect(moisInitial("31/04/2024", aujourdhui)).toEqual({ annee: 2026, mois: 11 });
    // Typed years outside the calendar's year list open on the nearest year of the list.
    expect(moisInitial("15/06/1905", aujourdhui)).toEqual({ annee: 1920, mois: 6 });
    expect(moisInitial("15/06/2099", aujourdhui)).toEqual({ annee: 2050, mois: 6 });
    expect(dateChoisie(2026, 3, 7)).toBe("07/03/2026");
  });
});

describe("number entry", () => {
  it.each([
    ["1 250", "montant", 1250],
    ["1\u00a0250\u202f000", "entier", 1250000],
    ["12,5", "entier", 125],
    ["10,5", "decimal", 10.5],
    ["10.5", "decimal", 10.5],
    ["1,5,3", "decimal", 1.53],
    ["-5", "montant", -5],
    ["abc", "decimal", ""],
    ["-", "entier", ""],
    ["-.", "decimal", ""],
    ["", "montant", ""],
    ["0", "entier", 0],
  ])("%j in a %s field stores %j", (texte, type, attendu) => {
    expect(lireSaisieNombre(texte, type as "entier")).toBe(attendu);
  });

  it.each([
    [1250, "montant", false, "1 250"],
    [1250000, "entier", false, "1 250 000"],
    [-1234.9, "montant", false, "-1 234"],
    [1250, "montant", true, "1250"],
    [10.5, "decimal", false, "10,5"],
    [1234.56789, "decimal", false, "1 234,5679"],
    [3, "decimal", false, "3"],
    ["", "montant", false, ""],
    ["n/a", "montant", false, "n/a"],
  ])("%j (%s, focus %s) shows %j", (valeur, type, focus, attendu) => {
    expect(afficherNombre(valeur, type as "entier", focus)).toBe(attendu);
  });
});
