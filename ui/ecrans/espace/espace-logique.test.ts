import { describe, expect, it } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import {
  basculerTout,
  baseIndicateurs,
  couleurBadge,
  filtrerEnregistrements,
  libelleEntete,
  normaliserRecherche,
  ordreChargement,
  sousTitreListe,
  triApresClic,
  trierEnregistrements,
} from "./espace-logique";

const module5 = CATALOGUE[4];

const budget: Valeurs[] = [
  { id: "a1", numero_piece: "BUD-1", date_operation: "28/11/2026", montant: 14500, statut: "Payée", libelle_operation: "Pack couches", observations: "lait en poudre", modifie_le: "2026-11-28T10:00:00.000Z" },
  { id: "b2", numero_piece: "BUD-2", date_operation: "24/11/2026", montant: 9500, statut: "Payée", libelle_operation: "Lait infantile", modifie_le: "2026-11-29T10:00:00.000Z" },
  { id: "c3", numero_piece: "BUD-3", date_operation: "18/11/2026", montant: 22000, statut: "Rapprochée", libelle_operation: "Consultation École PMI", modifie_le: "2026-11-27T10:00:00.000Z" },
  { id: "d4", numero_piece: "bud-4", date_operation: "18/11/2026", montant: "", statut: "Prévue", libelle_operation: "Éponge", modifie_le: "2026-11-26T10:00:00.000Z" },
];

const ids = (liste: Valeurs[]) => liste.map((e) => e.id);

describe("search and filter", () => {
  it.each([
    ["  École  ", "ecole"],
    ["ÉPÉE Ça", "epee ca"],
    ["  PMI ", "pmi"],
  ])("normalises %j to %j", (texte, attendu) => {
    expect(normaliserRecherche(texte)).toBe(attendu);
  });

  it.each([
    ["ecole", "TOUS", ["c3"]],
    ["  PMI ", "TOUS", ["c3"]],
    ["lait", "Payée", ["a1", "b2"]],
    ["lait", "Rapprochée", []],
    ["", "Prévue", ["d4"]],
    ["b2", "TOUS", ["b2"]], // metadata is searched too
    ["14500", "TOUS", ["a1"]],
    ["", "TOUS", ["a1", "b2", "c3", "d4"]],
  ])("search %j with filter %j", (recherche, filtre, attendu) => {
    expect(ids(filtrerEnregistrements(module5, budget, recherche, filtre))).toEqual(attendu);
  });
});

describe("sort", () => {
  it.each([
    ["montant", "asc", ["d4", "b2", "a1", "c3"]],
    ["montant", "desc", ["c3", "a1", "b2", "d4"]],
    // Equal dates keep the given order in both directions.
    ["date_operation", "asc", ["c3", "d4", "b2", "a1"]],
    ["date_operation", "desc", ["a1", "b2", "c3", "d4"]],
    // French collation: case and accents do not split "bud-4" from the others.
    ["numero_piece", "desc", ["d4", "c3", "b2", "a1"]],
    ["libelle_operation", "asc", ["c3", "d4", "b2", "a1"]],
    ["", "asc", ["a1", "b2", "c3", "d4"]],
  ])("by %j %s", (colonne, sens, attendu) => {
    expect(ids(trierEnregistrements(module5, budget, colonne, sens as "asc"))).toEqual(attendu);
  });

  it("loads most recently modified first", () => {
    expect(ids(ordreChargement(budget))).toEqual(["b2", "a1", "c3", "d4"]);
  });

  it("flips the direction on the same column and marks the header", () => {
    let tri = triApresClic("montant", "desc", "date_operation");
    expect(tri).toEqual({ colonne: "date_operation", sens: "asc" });
    tri = triApresClic(tri.colonne, tri.sens, "date_operation");
    expect(tri).toEqual({ colonne: "date_operation", sens: "desc" });
    tri = triApresClic(tri.colonne, tri.sens, "date_operation");
    expect(tri.sens).toBe("asc");
    expect(libelleEntete("Montant", "montant", "montant", "asc")).toBe("Montant [A-Z]");
    expect(libelleEntete("Montant", "montant", "montant", "desc")).toBe("Montant [Z-A]");
    expect(libelleEntete("Montant", "montant", "statut", "desc")).toBe("Montant");
  });
});

describe("badges, headings, indicators and selection", () => {
  it.each([
    ["Administré & Validé", "vert"],
    ["Adopté — Validé", "vert"],
    ["Rendez-vous confirmé", "vert"],
    ["Payée", "vert"],
    ["Traitement en cours", "orange"],
    ["Programmé — À venir", "bleu"],
    ["Reporté (fièvre)", "bleu"],
    ["Courbe normale OMS", "bleu"],
    ["Annulée", "rouge"],
    ["Archivé", "gris"],
    ["", "bleu"],
  ])("%j is %s", (statut, couleur) => {
    expect(couleurBadge(statut)).toBe(couleur);
  });

  it.each([
    [0, false, false, "0 élément"],
    [1, false, false, "1 élément"],
    [3, true, false, "3 éléments (exemples)"],
    [2, false, true, "2 éléments · Lecture seule"],
  ])("%i records: %j", (n, exemples, lecture, attendu) => {
    expect(sousTitreListe(n, exemples, lecture)).toBe(attendu);
  });

  it("counts the real records only once there is one", () => {
    const exemples = [{ id: "e1", est_exemple: true }, { id: "e2", est_exemple: true }];
    expect(baseIndicateurs(exemples)).toHaveLength(2);
    expect(ids([...baseIndicateurs([...exemples, { id: "r1", est_exemple: false }])])).toEqual(["r1"]);
  });

  it("selects every shown record or empties the selection", () => {
    const affiches = budget.slice(0, 2);
    expect([...basculerTout(new Set(["c3"]), affiches)]).toEqual(["a1", "b2"]);
    expect([...basculerTout(new Set(["a1", "b2"]), affiches)]).toEqual([]);
    expect([...basculerTout(new Set(), [])]).toEqual([]);
  });
});
