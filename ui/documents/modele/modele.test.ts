// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import type { FieldDefinition, ModuleDefinition, TypeChamp } from "../../socle/registres/catalogue-types";
import { definirHorloge } from "../../socle/commun/formats";
import { structureParDefaut } from "../../socle/registres/structure";
import {
  alignementParDefaut,
  appliquerChoix,
  assainirDisposition,
  chargerDisposition,
  CLE_DISPOSITIONS,
  compterAjustements,
  dispositionParDefaut,
  enregistrerDisposition,
  ID_ENTETE,
  resoudreStyle,
  styleCssCellule,
} from "./disposition";
import {
  colonnesListe,
  construireFiche,
  construireFicheVierge,
  construireListe,
  nomFichierDocument,
  nomFichierVierge,
  orientationFicheVierge,
  titreEtat,
  titreSelection,
} from "./document";
import { messageExportPdf, messageFicheVierge, messageImpression } from "./messages";
import { basculerModeAlignement, choixAlignement, ciblerCellule, ETAT_ALIGNEMENT_INITIAL, libelleBoutonAlignement, texteCible } from "./outils-alignement";
import { choisirOrientation, CLE_MEMOIRE_ORIENTATION, lireMemoireOrientation, memoireDepuisTexte, reinitialiserMemoireOrientation } from "./orientation";

const [module1, module2, , module4, module5] = CATALOGUE;
const structure = { ...structureParDefaut(), devise: "XOF" };

beforeEach(() => {
  localStorage.clear();
  definirHorloge(() => new Date(2026, 11, 1, 10, 0, 0).getTime());
});
afterEach(() => {
  definirHorloge();
  vi.restoreAllMocks();
});

function champ(cle: string, type: TypeChamp = "texte"): FieldDefinition {
  return { cle, libelle: `Libellé ${cle}`, type };
}

function moduleDe(champs: FieldDefinition[], colonnes: string[]): ModuleDefinition {
  return { ...module1, id: "moduleX", champs, colonnes };
}

describe("orientation memory", () => {
  it.each([
    ["nothing stored", null, { fiche: "portrait", liste: "landscape", vierge: "landscape", contrat: "portrait", derniere: "portrait" }],
    ["unparsable JSON", "{fiche:", { fiche: "portrait", liste: "landscape", vierge: "landscape", contrat: "portrait", derniere: "portrait" }],
    ["a list", '["landscape"]', { fiche: "portrait", liste: "landscape", vierge: "landscape", contrat: "portrait", derniere: "portrait" }],
    ["a bare text", '"landscape"', { fiche: "portrait", liste: "landscape", vierge: "landscape", contrat: "portrait", derniere: "portrait" }],
    [
      "'paysage' is no orientation",
      '{"fiche":"paysage","liste":"paysage","vierge":"Portrait","derniere":"paysage"}',
      { fiche: "portrait", liste: "landscape", vierge: "landscape", contrat: "portrait", derniere: "portrait" },
    ],
    [
      "valid fields kept, the others recommended",
      '{"fiche":"landscape","liste":"portrait","contrat":7,"derniere":"landscape"}',
      { fiche: "landscape", liste: "portrait", vierge: "landscape", contrat: "portrait", derniere: "landscape" },
    ],
  ])("%s", (_, texte, attendu) => {
    expect(memoireDepuisTexte(texte)).toEqual(attendu);
  });

  it("choose sets the type and the latest choice, keeps the others, and reset brings the recommendations back", () => {
    choisirOrientation("fiche", "landscape");
    const m = choisirOrientation("liste", "portrait");
    expect(m).toEqual({ fiche: "landscape", liste: "portrait", vierge: "landscape", contrat: "portrait", derniere: "portrait" });
    expect(JSON.parse(localStorage.getItem(CLE_MEMOIRE_ORIENTATION)!)).toEqual(m);
    expect(lireMemoireOrientation()).toEqual(m);
    expect(reinitialiserMemoireOrientation().fiche).toBe("portrait");
    expect(localStorage.getItem(CLE_MEMOIRE_ORIENTATION)).toBeNull();
  });

  it("a failing storage leaves the choice in effect without throwing", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    expect(choisirOrientation("vierge", "portrait").vierge).toBe("portrait");
    expect(lireMemoireOrientation().vierge).toBe("landscape");
  });
});

describe("default horizontal alignment", () => {
  it.each<[string, TypeChamp | undefined, string]>([
    ["prix_unitaire", "montant", "right"],
    ["poids_kg", "decimal", "right"],
    ["quantite", "entier", "right"],
    ["montant_total", "calcule", "right"],
    ["reste_a_payer", "calcule", "right"],
    ["taux_remise", "calcule", "right"],
    ["nb_jours", "calcule", "right"],
    ["frais_dossier", "calcule", "left"], // "frais" names money only outside computed fields
    ["frais_dossier", "texte", "right"],
    ["Tarif_Visite", "select", "right"],
    ["date_injection", "date", "center"],
    ["statut", "statut", "center"],
    ["code_vaccin", "texte", "center"],
    ["numero_piece", "texte", "center"],
    ["REF_interne", "texte", "center"],
    ["id", "texte", "center"],
    ["identite", "texte", "left"], // starts with "id" but is not the word "id"
    ["etat_civil", "texte", "center"],
    ["derniere_date_vue", "texte", "center"],
    ["nom_praticien", "texte", "left"],
    ["observations", "textarea", "left"],
    ["inconnue", undefined, "left"],
  ])("%s (%s) → %s", (cle, type, attendu) => {
    expect(alignementParDefaut(cle, type)).toBe(attendu);
  });
});

describe("table layout", () => {
  it.each([
    ["not an object", "texte", dispositionParDefaut()],
    ["unknown density", { densiteGlobale: "large" }, dispositionParDefaut()],
    [
      "only allowed fields and values remain, empty entries dropped",
      {
        densiteGlobale: "confort",
        colonnes: { montant: { h: "right", v: "haut", pad: "compact", couleur: "red" }, statut: { h: "justify" }, x: null },
        cellules: { "a::b": { v: "bottom" }, "c::d": {}, "e::f": "left" },
        extra: 1,
      },
      { densiteGlobale: "confort", colonnes: { montant: { h: "right", pad: "compact" } }, cellules: { "a::b": { v: "bottom" } } },
    ],
  ])("sanitise: %s", (_, brut, attendu) => {
    expect(assainirDisposition(brut)).toEqual(attendu);
  });

  it("a stored '__proto__' entry stays a plain entry and changes no prototype", () => {
    const d = assainirDisposition(JSON.parse('{"colonnes":{"__proto__":{"h":"right"}}}'));
    expect(Object.keys(d.colonnes)).toEqual(["__proto__"]);
    expect(Object.getPrototypeOf(d.colonnes)).toBe(Object.prototype);
    expect(resoudreStyle(d, "r1", "constructor", "texte").h).toBe("left");
  });

  it("resolves cell, then column, then defaults", () => {
    const d = assainirDisposition({
      densiteGlobale: "compact",
      colonnes: { montant: { h: "center", pad: "confort" } },
      cellules: { "r1::montant": { h: "left", v: "top" } },
    });
    expect(resoudreStyle(d, "r1", "montant", "montant")).toEqual({ h: "left", v: "top", pad: "confort" });
    expect(resoudreStyle(d, "r2", "montant", "montant")).toEqual({ h: "center", v: "middle", pad: "confort" });
    expect(resoudreStyle(d, "r2", "date_operation", "date")).toEqual({ h: "center", v: "middle", pad: "compact" });
    expect(resoudreStyle(dispositionParDefaut(), ID_ENTETE, "montant", "montant")).toEqual({ h: "right", v: "middle", pad: "normal" });
  });

  it.each([
    [dispositionParDefaut(), 0],
    [{ densiteGlobale: "confort", colonnes: {}, cellules: {} }, 1],
    [{ densiteGlobale: "normal", colonnes: { a: { h: "left" }, b: { v: "top" } }, cellules: { "r::a": { pad: "compact" } } }, 3],
    [{ densiteGlobale: "compact", colonnes: { a: { h: "left" } }, cellules: { "r::a": { pad: "compact" }, "s::a": { v: "top" } } }, 4],
  ])("count of adjustments %#", (d, n) => {
    expect(compterAjustements(assainirDisposition(d))).toBe(n);
  });

  it("merges a choice into the column or the cell entry", () => {
    let d = appliquerChoix(dispositionParDefaut(), "colonne", ID_ENTETE, "montant", { h: "center" });
    d = appliquerChoix(d, "colonne", "r9", "montant", { v: "bottom" });
    d = appliquerChoix(d, "cellule", "r1", "montant", { pad: "confort" });
    d = appliquerChoix(d, "cellule", "r1", "montant", { h: "left" });
    expect(d).toEqual({ densiteGlobale: "normal", colonnes: { montant: { h: "center", v: "bottom" } }, cellules: { "r1::montant": { pad: "confort", h: "left" } } });
  });

  it("saves one module's sanitised layout and leaves the others untouched", () => {
    localStorage.setItem(CLE_DISPOSITIONS, JSON.stringify({ module2: { densiteGlobale: "compact", colonnes: { poids_kg: { h: "left" } } }, autre: "garde" }));
    const r = enregistrerDisposition("module1", { densiteGlobale: "géant", colonnes: { statut: { h: "right", v: "?" } } });
    expect(r).toEqual({ densiteGlobale: "normal", colonnes: { statut: { h: "right" } }, cellules: {} });
    const stocke = JSON.parse(localStorage.getItem(CLE_DISPOSITIONS)!);
    expect(stocke.module2).toEqual({ densiteGlobale: "compact", colonnes: { poids_kg: { h: "left" } } });
    expect(stocke.autre).toBe("garde");
    expect(chargerDisposition("module1")).toEqual(r);
    expect(chargerDisposition("module2")).toEqual({ densiteGlobale: "compact", colonnes: { poids_kg: { h: "left" } }, cellules: {} });
    expect(chargerDisposition("module3")).toEqual(dispositionParDefaut());
  });

  it("reads unparsable storage as defaults and replaces it on the next save", () => {
    localStorage.setItem(CLE_DISPOSITIONS, "{oops");
    expect(chargerDisposition("module1")).toEqual(dispositionParDefaut());
    enregistrerDisposition("module1", { densiteGlobale: "confort" });
    expect(JSON.parse(localStorage.getItem(CLE_DISPOSITIONS)!)).toEqual({ module1: { densiteGlobale: "confort", colonnes: {}, cellules: {} } });
  });

  it("gives the CSS of a cell with the padding of its density", () => {
    expect(styleCssCellule({ h: "right", v: "top", pad: "compact" })).toEqual({ textAlign: "right", verticalAlign: "top", padding: "6px 9px" });
    expect(styleCssCellule({}, "confort")).toEqual({ textAlign: "left", verticalAlign: "middle", padding: "14px 16px" });
  });
});

const vaccin = {
  id: "0f1e2d3c-aaaa-4bbb-8ccc-123456789abc",
  code_vaccin: "VAC-2026-0042",
  date_injection: "18/11/2026",
  date_rappel: "18/12/2026",
  nom_vaccin: "BCG + Polio 0 (Naissance)",
  centre_sante: "  PMI Bacongo  ",
  numero_lot: "",
  quantite: 2,
  prix_unitaire: 12500,
  montant_total: "25000",
  montant_verse: -1234.6,
  reste_a_payer: "abc",
  statut: "Administré & Validé",
  observations: "RAS\nparacétamol",
};

describe("record sheet", () => {
  it("portrait: one row per field with the full label; amounts with the currency of the organisation; '—' when empty", () => {
    const m = construireFiche(module1, vaccin, structure, "portrait");
    expect(m.entetes).toEqual(["Rubrique", "Information enregistrée"]);
    expect(m.largeursColonnes).toEqual(["34%", "66%"]);
    expect(m.alignements).toEqual(["left", "left"]);
    expect(m.lignes).toHaveLength(13);
    expect(m.lignes[4]).toEqual(["PMI / Clinique / Hôpital", "PMI Bacongo"]);
    expect(m.lignes[5]).toEqual(["N° lot / Âge bébé", "—"]);
    expect(m.lignes.slice(6, 11)).toEqual([
      ["Nb doses", "2"],
      ["Frais vaccin/carnet", "12 500 XOF"],
      ["Total frais", "25 000 XOF"],
      ["Payé", "-1 235 XOF"],
      ["Reste dû", "0 XOF"],
    ]);
    expect(m.lignes[12][0]).toBe(module1.champs[12].libelle);
    expect(m).toMatchObject({ titre: "Vaccination", reference: "VAC-2026-0042", dateDocument: "01/12/2026", signable: true, densiteTableau: "normal", typeDocument: "fiche" });
    expect(m.alignementsCellules).toBeUndefined();
  });

  it("landscape: 13 fields give 7 rows of two halves, the seventh with an empty right half", () => {
    const m = construireFiche(module1, vaccin, structure, "landscape");
    expect(m.entetes).toEqual(["Rubrique", "Information", "Rubrique", "Information"]);
    expect(m.largeursColonnes).toEqual(["19%", "31%", "19%", "31%"]);
    expect(m.lignes).toHaveLength(7);
    expect(m.lignes[0]).toEqual(["Code dose", "VAC-2026-0042", "Frais vaccin/carnet", "12 500 XOF"]);
    expect(m.lignes[6]).toEqual(["Nb doses", "2", "", ""]);
  });

  it("an even count fills both halves; the reference falls back to the id", () => {
    const m = construireFiche(moduleDe([champ("a"), champ("b"), champ("c"), champ("d")], ["a"]), { id: "12345678-zz", a: " " }, structure, "landscape");
    expect(m.lignes).toEqual([
      ["Libellé a", "—", "Libellé c", "—"],
      ["Libellé b", "—", "Libellé d", "—"],
    ]);
    expect(m.reference).toBe("12345678");
  });
});

describe("list statement", () => {
  const notesEnTete = moduleDe(
    [champ("notes", "textarea"), ...["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"].map((c) => champ(c))],
    ["a", "b", "c", "d", "e", "f"],
  );

  it.each([
    ["module 1 portrait: its six list columns", module1, "portrait", module1.colonnes],
    ["module 1 landscape: then further fields in catalogue order", module1, "landscape", [...module1.colonnes, "numero_lot", "quantite", "prix_unitaire"]],
    ["module 4 landscape: at most the fields there are, never the notes", module4, "landscape", [...module4.colonnes, "motif_diagnostic"]],
    ["module 5 landscape", module5, "landscape", [...module5.colonnes, "reference_suivi", "statut"]],
    ["a textarea is skipped wherever it stands", notesEnTete, "landscape", ["a", "b", "c", "d", "e", "f", "g", "h", "i"]],
    ["more list columns than a portrait page holds are cut to six", moduleDe([...notesEnTete.champs], ["a", "b", "c", "d", "e", "f", "g", "h"]), "portrait", ["a", "b", "c", "d", "e", "f"]],
  ] as const)("%s", (_, module, orientation, attendu) => {
    expect(colonnesListe(module, orientation)).toEqual(attendu);
  });

  it("writes amounts with the currency, other values as text, absent ones empty; resolves every cell's style", () => {
    const disposition = assainirDisposition({ densiteGlobale: "compact", colonnes: { montant: { h: "center" } }, cellules: { "b::libelle_operation": { h: "right", v: "bottom" } } });
    const records = [
      { id: "a", numero_piece: "CAI-1", date_operation: "18/11/2026", type_operation: "Pharmacie, Vitamines & Soins", libelle_operation: "Sirop", montant: 9500, mode_paiement: "Espèces" },
      { id: "b", numero_piece: "CAI-2", libelle_operation: "Couches", montant: "14500.4" },
    ];
    const m = construireListe(module5, records, structure, "portrait", disposition, titreEtat(module5));
    expect(m.titre).toBe("État — Budget bébé et dépenses (couches, lait, pédiatre, pharmacie et layette)");
    expect(m.entetes).toEqual(["N° suivi", "Date achat", "Catégorie", "Article / Soin acheté", "Montant", "Paiement"]);
    expect(m.lignes).toEqual([
      ["CAI-1", "18/11/2026", "Pharmacie, Vitamines & Soins", "Sirop", "9 500 XOF", "Espèces"],
      ["CAI-2", "", "", "Couches", "14 500 XOF", ""],
    ]);
    expect(m.alignements).toEqual(["center", "center", "left", "left", "center", "left"]);
    expect(m.alignementsEntetes?.[4]).toEqual({ h: "center", v: "middle", pad: "compact" });
    expect(m.alignementsCellules?.[1][3]).toEqual({ h: "right", v: "bottom", pad: "compact" });
    expect(m.alignementsCellules?.[0][3]).toEqual({ h: "left", v: "middle", pad: "compact" });
    expect(m).toMatchObject({ reference: undefined, densiteTableau: "compact", signable: true, typeDocument: "liste", dateDocument: "01/12/2026" });
    expect(construireListe(module5, records.slice(1), structure, "portrait", disposition, titreSelection(module5)).reference).toBe("CAI-2");
  });

  it("a cell setting follows its record after re-sorting", () => {
    const d = appliquerChoix(dispositionParDefaut(), "cellule", "b", "libelle_operation", { h: "right" });
    const a = { id: "a", libelle_operation: "Sirop" };
    const b = { id: "b", libelle_operation: "Couches" };
    const avant = construireListe(module5, [a, b], structure, "portrait", d, "x");
    const apres = construireListe(module5, [b, a], structure, "portrait", d, "x");
    expect(avant.alignementsCellules?.[1][3].h).toBe("right");
    expect(apres.alignementsCellules?.[0][3].h).toBe("right");
    expect(apres.alignementsCellules?.[1][3].h).toBe("left");
  });

  it("an unknown list column shows its key as header", () => {
    const m = construireListe(moduleDe([champ("a")], ["a", "fantome"]), [{ id: "1", a: "x" }], structure, "portrait", dispositionParDefaut(), "t");
    expect(m.entetes).toEqual(["Libellé a", "fantome"]);
  });
});

describe("blank form", () => {
  const douze = moduleDe(
    [champ("total_calc", "calcule"), ...["a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"].map((c) => champ(c))],
    ["a"],
  );

  it("portrait: the first five non-computed fields between Repère and Reporté / Réf. app, 12 rows", () => {
    const m = construireFicheVierge(douze, structure, "portrait");
    expect(m.entetes).toEqual(["Repère", "Libellé a", "Libellé b", "Libellé c", "Libellé d", "Libellé e", "Reporté", "Réf. app"]);
    expect(m.lignes).toHaveLength(12);
    expect(m.lignes[0]).toEqual(["1", "", "", "", "", "", "[ ]", ""]);
    expect(m.lignes[11][0]).toBe("12");
    expect(m).toMatchObject({ titre: `Fiche de saisie vierge — ${douze.nom}`, signable: false, dateDocument: "01/12/2026", typeDocument: "vierge" });
  });

  it("landscape: eight fields, 10 rows; module 2 leaves out its computed cost", () => {
    const m = construireFicheVierge(douze, structure, "landscape");
    expect(m.entetes).toHaveLength(11);
    expect(m.lignes).toHaveLength(10);
    expect(construireFicheVierge(module2, structure, "landscape").entetes).toEqual([
      "Repère", "Code mesure", "Date pesée", "Âge bébé", "Poids (kg)", "Taille (cm)", "Tour tête (cm)", "Étape d'éveil observée", "Nb dents", "Reporté", "Réf. app",
    ]);
  });

  it("follows the list orientation chosen in this module view, else its own", () => {
    expect(orientationFicheVierge("portrait", "landscape")).toBe("portrait");
    expect(orientationFicheVierge(null, "portrait")).toBe("portrait");
    expect(orientationFicheVierge(null, "landscape")).toBe("landscape");
  });

  it("file names", () => {
    expect(nomFichierDocument("module1", "portrait", 1796126419006)).toBe("module1-portrait-1796126419006.pdf");
    expect(nomFichierVierge("module3", "landscape")).toBe("fiche-vierge-module3-landscape.pdf");
  });
});

describe("workspace messages", () => {
  it.each([
    [messageExportPdf, { ok: true, message: "Fichier « a.pdf » téléchargé." }, "portrait", "Fichier « a.pdf » téléchargé. (Portrait (A4 vertical))"],
    [messageExportPdf, { ok: true }, "landscape", "Export PDF terminé (Paysage (A4 horizontal))."],
    [messageExportPdf, { ok: false }, "landscape", "Échec de l'export PDF."],
    [messageExportPdf, { ok: false, erreur: "police absente" }, "portrait", "Erreur export PDF : police absente"],
    [messageImpression, { ok: true, message: "Fenêtre d'impression ouverte." }, "landscape", "Fenêtre d'impression ouverte. (Paysage (A4 horizontal))"],
    [messageImpression, { ok: true }, "portrait", "Impression prête (Portrait (A4 vertical))."],
    [messageImpression, { ok: false }, "portrait", "Impression impossible."],
    [messageImpression, { ok: false, erreur: "x" }, "portrait", "Erreur impression : x"],
    [messageFicheVierge, { ok: false, message: "Échec du téléchargement : y" }, "portrait", "Échec du téléchargement : y (Portrait (A4 vertical))"],
    [messageFicheVierge, { ok: true }, "landscape", "Fiche vierge PDF générée (Paysage (A4 horizontal))."],
    [messageFicheVierge, { ok: false }, "landscape", "Échec fiche vierge."],
  ] as const)("%#: %j", (f, r, o, attendu) => {
    expect(f(r, o)).toBe(attendu);
  });
});

describe("alignment tools logic", () => {
  const lignes = [{ id: "a" }, { id: "b" }];

  it("switching on targets the first shown row in the first list column, when there is one", () => {
    expect(basculerModeAlignement(ETAT_ALIGNEMENT_INITIAL, lignes, ["code_vaccin", "statut"])).toEqual({
      mode: true,
      cible: { idEnregistrement: "a", cle: "code_vaccin" },
      portee: "cellule",
    });
    expect(basculerModeAlignement(ETAT_ALIGNEMENT_INITIAL, [], ["code_vaccin"])).toEqual({ mode: true, cible: null, portee: "cellule" });
    expect(basculerModeAlignement(ETAT_ALIGNEMENT_INITIAL, lignes, [])).toEqual({ mode: true, cible: null, portee: "cellule" });
    const cible = ciblerCellule("b", "statut");
    expect(basculerModeAlignement({ ...cible, mode: false }, lignes, ["code_vaccin"]).cible).toEqual({ idEnregistrement: "b", cle: "statut" });
    expect(basculerModeAlignement(cible, lignes, ["code_vaccin"]).mode).toBe(false);
  });

  it.each([
    [null, "Cliquez sur une cellule du tableau"],
    [{ idEnregistrement: ID_ENTETE, cle: "statut" }, "En-tête · Statut dose"],
    [{ idEnregistrement: "b", cle: "nom_vaccin" }, "Ligne 2 · Vaccin (Calendrier PEV)"],
    [{ idEnregistrement: "cache", cle: "nom_vaccin" }, "Cliquez sur une cellule du tableau"],
    [{ idEnregistrement: "a", cle: "inconnue" }, "Ligne 1 · inconnue"],
  ])("target %j reads %j", (cible, texte) => {
    expect(texteCible(module1, cible, lignes)).toBe(texte);
  });

  it("a padding without a target sets the density; an alignment without a target changes nothing", () => {
    const d = dispositionParDefaut();
    expect(choixAlignement(d, ETAT_ALIGNEMENT_INITIAL, { pad: "compact" }).densiteGlobale).toBe("compact");
    expect(choixAlignement(d, ETAT_ALIGNEMENT_INITIAL, { h: "right" })).toEqual(d);
    expect(choixAlignement(d, ciblerCellule(ID_ENTETE, "statut"), { h: "right" }).colonnes).toEqual({ statut: { h: "right" } });
    expect(choixAlignement(d, ciblerCellule("a", "statut"), { pad: "confort" }).cellules).toEqual({ "a::statut": { pad: "confort" } });
    expect([libelleBoutonAlignement(0), libelleBoutonAlignement(3)]).toEqual(["Alignement", "Alignement (3)"]);
  });
});
