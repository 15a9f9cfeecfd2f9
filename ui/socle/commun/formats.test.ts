import { describe, expect, it, vi } from "vitest";
import { dateJJMMAAAA, depuisIso, formaterMontant, horodatageIso, nouvelUuid, versIso } from "./formats";

describe("amount format", () => {
  it.each([
    [25000, "FCFA", "25 000 FCFA"],
    [-1234.6, "FCFA", "-1 235 FCFA"],
    [0, "FCFA", "0 FCFA"],
    [999, "FCFA", "999 FCFA"],
    [1000, "CDF", "1 000 CDF"],
    [1234567.49, "FCFA", "1 234 567 FCFA"],
    [1e21, "FCFA", "1 000 000 000 000 000 000 000 FCFA"],
    [-2e22, "FCFA", "-20 000 000 000 000 000 000 000 FCFA"],
    [-0.4, "FCFA", "0 FCFA"],
    ["14500", "FCFA", "14 500 FCFA"],
    ["abc", "FCFA", "0 FCFA"],
    [null, "FCFA", "0 FCFA"],
    [undefined, "FCFA", "0 FCFA"],
    [Number.NaN, "FCFA", "0 FCFA"],
    [Infinity, "FCFA", "0 FCFA"],
  ])("%s %s → %s", (valeur, devise, attendu) => {
    expect(formaterMontant(valeur, devise)).toBe(attendu);
  });
});

describe("dates and time stamps", () => {
  it.each([
    ["20/11/2026", "2026-11-20"],
    [" 01/02/2027 ", "2027-02-01"],
    ["1/2/2027", ""],
    ["2026-11-20", ""],
    ["", ""],
  ])("versIso(%j) → %j", (entree, attendu) => expect(versIso(entree)).toBe(attendu));

  it.each([
    ["2026-11-20", "20/11/2026"],
    ["2026-11-20T09:30:00.000Z", "20/11/2026"],
    ["20/11/2026", ""],
    [undefined, ""],
  ])("depuisIso(%j) → %j", (entree, attendu) => expect(depuisIso(entree)).toBe(attendu));

  it("writes local dates day first and UTC time stamps with milliseconds", () => {
    expect(dateJJMMAAAA(new Date(2026, 0, 5))).toBe("05/01/2026");
    expect(horodatageIso(Date.UTC(2026, 10, 18, 9, 30, 0, 7))).toBe("2026-11-18T09:30:00.007Z");
    expect(horodatageIso()).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });

  it("makes distinct version 4 UUIDs, also where randomUUID is missing (plain HTTP pages)", () => {
    const forme = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
    const a = nouvelUuid();
    expect(a).toMatch(forme);
    expect(nouvelUuid()).not.toBe(a);
    vi.stubGlobal("crypto", { getRandomValues: globalThis.crypto.getRandomValues.bind(globalThis.crypto) });
    try {
      const b = nouvelUuid();
      expect(b).toMatch(forme);
      expect(nouvelUuid()).not.toBe(b);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
