import { afterEach, describe, expect, it } from "vitest";
import { CATALOGUE, moduleParId, moduleParTable } from "./catalogue";
import type { ModuleDefinition } from "./catalogue-types";
import { appliquerCalculs, codeAuto, valeursParDefaut } from "./catalogue-regles";
import { definirHorloge } from "../commun/formats";

afterEach(() => definirHorloge());

// Field list per module as "cle:type:required:short", in form order.
const CHAMPS: Record<string, string[]> = {
  module1: [
    "code_vaccin:texte:1:1", "date_injection:date:1:1", "date_rappel:date:1:1", "nom_vaccin:select:1:0",
    "centre_sante:texte:1:0", "numero_lot:texte:1:1", "quantite:entier:1:1", "prix_unitaire:montant:1:1",
    "montant_total:calcule:0:1", "montant_verse:montant:1:1", "reste_a_payer:calcule:0:1", "statut:statut:1:1",
    "observations:textarea:0:0",
  ],
  module2: [
    "code_mesure:texte:1:1", "date_mesure:date:1:1", "age_bebe:texte:1:1", "poids_kg:decimal:1:1",
    "taille_cm:decimal:1:1", "perimetre_cranien_cm:decimal:1:1", "etape_eveil:select:1:0", "quantite:entier:1:1",
    "prix_unitaire:montant:1:1", "montant_total:calcule:0:1", "statut:statut:1:1", "observations:textarea:0:0",
  ],
  module3: [
    "code_repas:texte:1:1", "date_repas:date:1:1", "type_alimentation:select:1:1", "detail_menu:texte:1:0",
    "tolerance_bebe:select:1:1", "quantite:entier:1:1", "prix_unitaire:montant:1:1", "montant_total:calcule:0:1",
    "statut:statut:1:1", "observations:textarea:0:0",
  ],
  module4: [
    "code_rdv:texte:1:1", "date_rdv:date:1:1", "nom_praticien:texte:1:0", "type_consultation:select:1:1",
    "telephone:texte:1:1", "motif_diagnostic:texte:1:0", "statut:statut:1:1", "observations:textarea:0:0",
  ],
  module5: [
    "numero_piece:texte:1:1", "date_operation:date:1:1", "type_operation:select:1:1", "libelle_operation:texte:1:0",
    "montant:montant:1:1", "mode_paiement:select:1:1", "reference_suivi:texte:0:1", "statut:statut:1:1",
    "observations:textarea:0:0",
  ],
};

const IDENTITES = [
  ["module1", "vaccinations_bebe", "Vaccins PEV", "calendrier", "Vaccination", "date_injection", "VAC"],
  ["module2", "croissance_eveil_bebe", "Croissance & Éveil", "liste", "Mesure croissance", "date_mesure", "CRO"],
  ["module3", "alimentation_bebe", "Alimentation", "inventaire", "Journal alimentaire", "date_repas", "ALI"],
  ["module4", "consultations_pediatrie_bebe", "Pédiatre & RDV", "equipe", "Visite / Contact médical", "date_rdv", "RDV"],
  ["module5", "budget_depenses_bebe", "Budget Bébé", "banque", "Dépense bébé", "date_operation", "CAI"],
] as const;

describe("catalogue", () => {
  it("holds the five modules in order with their identity, fields, columns and document", () => {
    expect(CATALOGUE.map((m) => m.id)).toEqual(IDENTITES.map((i) => i[0]));
    for (const [id, table, nomCourt, icone, objet, tri] of IDENTITES) {
      const m = moduleParId(id);
      expect([m.table, m.nomCourt, m.icone, m.objetCentral]).toEqual([table, nomCourt, icone, objet]);
      expect(m.triDefaut).toEqual({ colonne: tri, sens: "desc" });
      expect(m.champs.map((c) => `${c.cle}:${c.type}:${c.obligatoire ? 1 : 0}:${c.court ? 1 : 0}`)).toEqual(CHAMPS[id]);
      expect(m.colonnes).toHaveLength(6);
      for (const col of m.colonnes) expect(m.champs.some((c) => c.cle === col)).toBe(true);
      expect(m.documents).toHaveLength(1);
      expect(m.documents[0]).toMatchObject({ format: "A4", signable: true });
      expect(m.parametres).toEqual([]);
      expect(m.champs.filter((c) => c.type === "statut")).toHaveLength(1);
      for (const c of m.champs) {
        if (c.type === "select" || c.type === "statut") expect(c.options?.length).toBeGreaterThan(1);
        if (c.type === "calcule") expect(typeof c.calcule).toBe("function");
      }
    }
  });

  it("finds modules by id (unknown → first) and by table", () => {
    const cas: [unknown, string][] = [["module3", "module3"], ["module9", "module1"], [undefined, "module1"], ["", "module1"]];
    for (const [id, attendu] of cas) expect(moduleParId(id).id).toBe(attendu);
    expect(moduleParTable("budget_depenses_bebe")?.id).toBe("module5");
    expect(moduleParTable("journal")).toBeUndefined();
  });

  it("keeps the quoted options, columns and indicator titles", () => {
    const m1 = moduleParId("module1");
    expect(m1.champs.find((c) => c.cle === "statut")?.options).toEqual([
      "Administré & Validé", "Programmé — À venir", "Rappel imminent", "Reporté (fièvre)",
    ]);
    expect(m1.colonnes).toEqual(["code_vaccin", "date_injection", "date_rappel", "nom_vaccin", "centre_sante", "statut"]);
    expect(moduleParId("module3").colonnes).toEqual([
      "code_repas", "date_repas", "type_alimentation", "detail_menu", "quantite", "tolerance_bebe",
    ]);
    expect(moduleParId("module5").champs.find((c) => c.cle === "mode_paiement")?.options).toEqual([
      "Espèces", "MTN Mobile Money", "Airtel Money", "Orange Money", "Wave", "Carte / Virement",
    ]);
    expect(CATALOGUE.map((m) => m.indicateurs.map((i) => `${i.libelle}${i.estMontant ? " $" : ""}`))).toEqual([
      ["Total total frais $", "Reste à recouvrer $", "Vaccins PEV (Administré & Validé)", "Total vaccins pev"],
      ["Total coût visite $", "Croissance & Éveil (Courbe normale OMS)", "Total croissance & éveil"],
      ["Total coût jour/lot $", "Alimentation (Adopté — Validé)", "Total alimentation"],
      ["Pédiatre & RDV (Effectué — RAS)", "Total pédiatre & rdv"],
      ["Total montant $", "Budget Bébé (Payée)", "Total budget bébé"],
    ]);
  });
});

describe("computed fields", () => {
  const m1 = moduleParId("module1");
  const cas: [string, Record<string, unknown>, number, number][] = [
    ["2 × 1500 with 4000 paid", { quantite: 2, prix_unitaire: 1500, montant_verse: 4000 }, 3000, 0],
    ["numeric texts", { quantite: "3", prix_unitaire: " 1000 ", montant_verse: "500" }, 3000, 2500],
    ["empty quantity", { quantite: "", prix_unitaire: 1500, montant_verse: 0 }, 0, 0],
    ["non-numeric quantity", { quantite: "deux", prix_unitaire: 1500 }, 0, 0],
    ["missing values", {}, 0, 0],
    ["negative product", { quantite: -2, prix_unitaire: 1500, montant_verse: 100 }, 0, 0],
    ["paid more than total", { quantite: 1, prix_unitaire: 1000, montant_verse: 5000 }, 1000, 0],
    ["decimal product", { quantite: 1.5, prix_unitaire: 3, montant_verse: 1 }, 4.5, 3.5],
  ];
  it.each(cas)("%s", (_nom, valeurs, total, reste) => {
    const calcule = appliquerCalculs(m1, valeurs);
    expect(calcule.montant_total).toBe(total);
    expect(calcule.reste_a_payer).toBe(reste);
  });

  it("replaces a stale computed value and leaves the other keys alone", () => {
    const calcule = appliquerCalculs(moduleParId("module2"), { quantite: 2, prix_unitaire: 5000, montant_total: 1, poids_kg: 7.8 });
    expect(calcule).toEqual({ quantite: 2, prix_unitaire: 5000, montant_total: 10000, poids_kg: 7.8 });
  });
});

describe("indicators", () => {
  const indicateur = (m: ModuleDefinition, libelle: string) => m.indicateurs.find((i) => i.libelle === libelle)!;
  const m1 = moduleParId("module1");
  const lignes = [
    { statut: "Administré & Validé", montant_total: 2000, reste_a_payer: 500 },
    { statut: "Annulée", montant_total: 9000, reste_a_payer: 9000 },
    { statut: "Programmé — À venir", montant_total: "3000", reste_a_payer: "" },
    { statut: "Administré & Validé" },
  ];
  it.each([
    ["Total total frais", 5000],
    ["Reste à recouvrer", 500],
    ["Vaccins PEV (Administré & Validé)", 2],
    ["Total vaccins pev", 4],
  ])("%s", (libelle, attendu) => {
    expect(indicateur(m1, libelle).formule(lignes)).toBe(attendu);
  });

  it("gives 0 on an empty list", () => {
    for (const m of CATALOGUE) for (const i of m.indicateurs) expect(i.formule([])).toBe(0);
  });
});

describe("auto values", () => {
  it("follows the code and today rules with a frozen clock", () => {
    const ms = new Date(2026, 10, 18, 9, 30, 0).getTime();
    definirHorloge(() => ms);
    const fin = String(ms).slice(-4);
    const attendu: Record<string, string> = { module1: "VAC", module2: "CRO", module3: "ALI", module4: "RDV", module5: "CAI" };
    for (const m of CATALOGUE) {
      const v = valeursParDefaut(m);
      expect(v[m.champs[0].cle]).toBe(`${attendu[m.id]}-2026-${fin}`);
      expect(v[m.champs[1].cle]).toBe("18/11/2026");
    }
    const v1 = valeursParDefaut(moduleParId("module1"));
    expect(v1).toMatchObject({
      date_rappel: "18/11/2026",
      nom_vaccin: "BCG + Polio 0 (Naissance)",
      statut: "Administré & Validé",
      quantite: "",
      observations: "",
    });
  });

  it("writes the last four digits with leading zeros", () => {
    const ms = Math.floor(new Date(2026, 5, 1).getTime() / 10000) * 10000 + 42;
    expect(codeAuto("VAC", ms)).toBe("VAC-2026-0042");
  });
});

describe("examples", () => {
  it("holds three examples per module with the given codes and only known, non-computed keys", () => {
    const prefixes: Record<string, string> = { module1: "VAC", module2: "CRO", module3: "ALM", module4: "RDV", module5: "BUD" };
    for (const m of CATALOGUE) {
      expect(m.exemples.map((e) => e[m.champs[0].cle])).toEqual([1, 2, 3].map((n) => `${prefixes[m.id]}-NDR-00${n}`));
      for (const e of m.exemples) {
        for (const cle of Object.keys(e)) {
          const champ = m.champs.find((c) => c.cle === cle);
          expect(champ, `${m.id}.${cle}`).toBeDefined();
          expect(champ?.type).not.toBe("calcule");
        }
        for (const c of m.champs) {
          if (c.type !== "calcule" && c.obligatoire) expect(e[c.cle], `${m.id}.${c.cle}`).not.toBe("");
          if ((c.type === "select" || c.type === "statut") && e[c.cle] !== undefined) expect(c.options).toContain(e[c.cle]);
          if (c.type === "date") expect(e[c.cle]).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
        }
      }
    }
  });

  it("keeps the given values", () => {
    const e = (id: string, n: number) => moduleParId(id).exemples[n - 1];
    expect(e("module1", 2)).toMatchObject({ date_injection: "24/06/2026", date_rappel: "22/07/2026", quantite: 1, prix_unitaire: 2000, montant_verse: 2000 });
    expect(e("module2", 3)).toMatchObject({ age_bebe: "6 mois", poids_kg: 7.8, taille_cm: 67.5, perimetre_cranien_cm: 43, quantite: 2, prix_unitaire: 5000 });
    expect(e("module3", 2)).toMatchObject({ quantite: 2, prix_unitaire: 1500, statut: "Nouvel aliment testé" });
    expect(e("module4", 3).telephone).toMatch(/^\+242 \d{2} \d{3} \d{2} \d{2}$/);
    expect(e("module5", 3)).toMatchObject({ montant: 22000, mode_paiement: "Airtel Money", statut: "Rapprochée" });
    expect(appliquerCalculs(moduleParId("module1"), e("module1", 3))).toMatchObject({ montant_total: 3000, reste_a_payer: 3000 });
  });
});
