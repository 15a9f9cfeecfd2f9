import { describe, expect, it } from "vitest";
import { CATALOGUE } from "../registres/catalogue";
import type { FieldDefinition } from "../registres/catalogue-types";
import {
  EXEMPLE_TELEPHONE,
  colonnesTelephone,
  dispositionChamps,
  labelCourt,
  largeurEm,
  lignesDePoids,
  pourcentagesLigne,
  presenterChamps,
  profilChamp,
} from "./libelles";

// Expected presentation of every catalogue field with the currency "FCFA":
// cle | short label | placeholder ("—" not shown) | hint ("—": date, no hint line) | phone | profile | weight | row (from 1) | %
type Ligne = [string, string, string, string, "half" | "full", string, number, number, number];

const TEL = `Ex. ${EXEMPLE_TELEPHONE}`;

const ATTENDUS: Record<string, Ligne[]> = {
  module1: [
    ["code_vaccin", "Code dose", "Saisir code dose", "Renseigner : code dose", "half", "modere", 20, 1, 22],
    ["date_injection", "Date vaccin", "—", "—", "half", "modere", 20, 1, 22],
    ["date_rappel", "Prochain rappel", "—", "—", "full", "modere", 20, 1, 22],
    ["nom_vaccin", "Vaccin", "—", "Calendrier PEV", "full", "genereux", 30, 1, 34],
    ["centre_sante", "PMI / Clinique / Hôpital", "Saisir pmi / clinique / hôpital", "Renseigner : pmi / clinique / hôpital", "full", "genereux", 30, 2, 38],
    ["numero_lot", "N° lot / Âge bébé", "Saisir n° lot / âge bébé", "Renseigner : n° lot / âge bébé", "full", "modere", 20, 2, 25],
    ["quantite", "Nb doses", "Ex. 1", "Renseigner : nb doses", "full", "compact", 10, 2, 12],
    ["prix_unitaire", "Frais vaccin/carnet (FCFA)", "Ex. 25 000", "Chiffres uniquement (espaces auto)", "full", "modere", 20, 2, 25],
    ["montant_total", "Total frais", "—", "Calcul automatique en temps réel", "half", "modere", 20, 3, 25],
    ["montant_verse", "Payé (FCFA)", "Ex. 25 000", "Chiffres uniquement (espaces auto)", "half", "modere", 20, 3, 25],
    ["reste_a_payer", "Reste dû", "—", "Calcul automatique en temps réel", "half", "modere", 20, 3, 25],
    ["statut", "Statut dose", "—", "Choisir une option", "half", "modere", 20, 3, 25],
    ["observations", "Température après", "Précisions ou notes (facultatif)", "Notes facultatives", "full", "pleine_largeur", 100, 4, 100],
  ],
  module2: [
    ["code_mesure", "Code mesure", "Saisir code mesure", "Renseigner : code mesure", "half", "modere", 20, 1, 29],
    ["date_mesure", "Date pesée", "—", "—", "half", "modere", 20, 1, 29],
    ["age_bebe", "Âge bébé", "Saisir âge bébé", "Renseigner : âge bébé", "half", "modere", 20, 1, 28],
    ["poids_kg", "Poids", "Ex. 10,5", "Kg", "half", "compact", 10, 1, 14],
    ["taille_cm", "Taille", "Ex. 10,5", "Cm", "half", "compact", 10, 2, 17],
    ["perimetre_cranien_cm", "Tour tête", "Ex. 10,5", "Cm", "half", "compact", 10, 2, 17],
    ["etape_eveil", "Étape d'éveil observée", "—", "Choisir une option", "full", "genereux", 30, 2, 50],
    ["quantite", "Nb dents", "Ex. 1", "Renseigner : nb dents", "full", "compact", 10, 2, 16],
    ["prix_unitaire", "Frais bilan (FCFA)", "Ex. 25 000", "Chiffres uniquement (espaces auto)", "full", "modere", 20, 3, 34],
    ["montant_total", "Coût visite", "—", "Calcul automatique en temps réel", "half", "modere", 20, 3, 33],
    ["statut", "Courbe OMS", "—", "Choisir une option", "half", "modere", 20, 3, 33],
    ["observations", "Qualité du sommeil", "Précisions ou notes (facultatif)", "Notes facultatives", "full", "pleine_largeur", 100, 4, 100],
  ],
  module3: [
    ["code_repas", "Code repas", "Saisir code repas", "Renseigner : code repas", "half", "modere", 20, 1, 20],
    ["date_repas", "Date journal", "—", "—", "half", "modere", 20, 1, 20],
    ["type_alimentation", "Mode repas", "—", "Choisir une option", "full", "genereux", 30, 1, 30],
    ["detail_menu", "Aliments / Lait & horaires", "Saisir aliments / lait & horaires", "Renseigner : aliments / lait & horaires", "full", "genereux", 30, 1, 30],
    ["tolerance_bebe", "Tolérance", "—", "Choisir une option", "full", "modere", 20, 2, 40],
    ["quantite", "Tétées / Repas", "Ex. 1", "Renseigner : tétées / repas", "full", "compact", 10, 2, 20],
    ["prix_unitaire", "Coût / unité (FCFA)", "Ex. 25 000", "Chiffres uniquement (espaces auto)", "full", "modere", 20, 2, 40],
    ["montant_total", "Coût jour/lot", "—", "Calcul automatique en temps réel", "half", "modere", 20, 3, 50],
    ["statut", "Validation", "—", "Choisir une option", "half", "modere", 20, 3, 50],
    ["observations", "Volumes ml biberon", "Précisions ou notes (facultatif)", "Notes facultatives", "full", "pleine_largeur", 100, 4, 100],
  ],
  module4: [
    ["code_rdv", "N° fiche RDV", "Saisir n° fiche rdv", "Renseigner : n° fiche rdv", "half", "modere", 20, 1, 20],
    ["date_rdv", "Date RDV", "—", "—", "half", "modere", 20, 1, 20],
    ["nom_praticien", "Pédiatre / PMI / Urgence", "Saisir pédiatre / pmi / urgence", "Renseigner : pédiatre / pmi / urgence", "full", "genereux", 30, 1, 30],
    ["type_consultation", "Type suivi", "—", "Choisir une option", "full", "genereux", 30, 1, 30],
    ["telephone", "Téléphone / Urgence", TEL, "Renseigner : téléphone / urgence", "full", "modere", 20, 2, 25],
    ["motif_diagnostic", "Motif & avis médical", "Saisir motif & avis médical", "Renseigner : motif & avis médical", "full", "etendu", 40, 2, 50],
    ["statut", "Statut", "—", "Choisir une option", "full", "modere", 20, 2, 25],
    ["observations", "Ordonnance", "Précisions ou notes (facultatif)", "Ml/poids", "full", "pleine_largeur", 100, 3, 100],
  ],
  module5: [
    ["numero_piece", "N° suivi", "Saisir n° suivi", "Renseigner : n° suivi", "half", "modere", 20, 1, 29],
    ["date_operation", "Date achat", "—", "—", "half", "modere", 20, 1, 28],
    ["type_operation", "Catégorie", "—", "Choisir une option", "full", "genereux", 30, 1, 43],
    ["libelle_operation", "Article / Soin acheté", "Saisir article / soin acheté", "Renseigner : article / soin acheté", "full", "etendu", 40, 2, 50],
    ["montant", "Montant (FCFA)", "Ex. 25 000", "Chiffres uniquement (espaces auto)", "half", "modere", 20, 2, 25],
    ["mode_paiement", "Paiement", "—", "Choisir une option", "half", "modere", 20, 2, 25],
    ["reference_suivi", "Lieu / Pharmacie", "Saisir lieu / pharmacie", "Renseigner : lieu / pharmacie", "half", "modere", 20, 3, 50],
    ["statut", "Statut", "—", "Choisir une option", "half", "modere", 20, 3, 50],
    ["observations", "Taille couches", "Précisions ou notes (facultatif)", "Ex. paquet pour 2 semaines", "full", "pleine_largeur", 100, 4, 100],
  ],
};

describe("presentation of the catalogue fields", () => {
  it.each(CATALOGUE.map((m) => [m.id, m] as const))("%s matches its expected labels and grid", (id, module) => {
    const attendus = ATTENDUS[id];
    const presentes = presenterChamps(module.champs, "FCFA");
    expect(presentes.map((p) => p.champ.cle)).toEqual(attendus.map((l) => l[0]));
    presentes.forEach(({ champ, presentation, disposition, colonne }, i) => {
      const [cle, label, placeholder, hint, phone, profil, poids, ligne, pct] = attendus[i];
      const obtenu = {
        cle,
        label: presentation.label,
        placeholder: placeholder === "—" ? "—" : presentation.placeholder,
        hint: hint === "—" ? "—" : presentation.hint,
        phone: colonne,
        profil: disposition.profil,
        poids: disposition.poidsBase,
        ligne: disposition.ligneIndex + 1,
        pct: disposition.pourcentage,
      };
      expect(obtenu).toEqual({ cle, label, placeholder, hint, phone, profil, poids, ligne, pct });
      if (champ.type === "date") {
        // Dates show no hint line, but their tooltip still ends with the generic hint.
        expect(presentation.tooltip).toBe(`${champ.libelle} — Renseigner : ${label.toLowerCase()}`);
      } else {
        expect(presentation.tooltip).toBe(`${champ.libelle.trim()} — ${presentation.hint}`);
      }
    });
  });

  it("ends every amount label with the configured currency", () => {
    const montants = CATALOGUE.flatMap((m) => presenterChamps(m.champs, "CDF")).filter((p) => p.champ.type === "montant");
    expect(montants.map((p) => p.presentation.label)).toContain("Payé (CDF)");
    {
      for (const p of montants) {
        expect(p.presentation.label).toMatch(/ \(CDF\)$/);
        expect(p.presentation.label).not.toContain("FCFA");
      }
    }
  });
});

const champ = (cle: string, libelle: string, type: FieldDefinition["type"] = "texte", extra: Partial<FieldDefinition> = {}): FieldDefinition => ({
  cle,
  libelle,
  type,
  ...extra,
});

describe("short labels", () => {
  it.each([
    ["Poids (kg)", "decimal", "Poids"],
    ["Vaccin (Calendrier PEV)", "select", "Vaccin"],
    ["Température après injection, réaction au point d'injection, paracétamol pédiatrique et nom du soignant", "textarea", "Température après"],
    ["Taille couches, marque bien tolérée ou durée du stock (ex. paquet pour 2 semaines)", "textarea", "Taille couches"],
    ["Numéro d'ordre", "texte", "N° ordre"],
    ["numero de la facture", "texte", "N° facture"],
    ["Date d'expiration du permis", "date", "Fin permis"],
    ["Date prévue de livraison", "date", "Date livraison"],
    ["Montant total facturé", "montant", "Total facturé (XAF)"],
    ["Montant restant a payer (F  CFA)", "montant", "Reste à payer (XAF)"],
    ["Montant des charges (XAF)", "montant", "Charges (XAF)"],
    ["Nombre total de jours", "entier", "Nb jours"],
    ["Référence du dossier", "texte", "Réf. dossier"],
    ["Valeur calculée", "calcule", "Valeur"],
    ["Stock actuellement disponible", "entier", "Stock disponible"],
    ["Charges déductibles admises", "montant", "Charges déductibles (XAF)"],
    // No punctuation to cut at: whole words up to 26 characters, then a trailing "de" dropped.
    ["Liste complète des pièces de rechange du véhicule", "texte", "Liste complète des pièces"],
    ["Ensemble des unités de mesure supplémentaires", "texte", "Ensemble des unités"],
    ["", "texte", "Ma_cle"],
  ])("%s (%s) → %s", (libelle, type, attendu) => {
    const c = champ("ma_cle", libelle, type as FieldDefinition["type"]);
    expect(labelCourt(c, "XAF")).toBe(attendu);
  });

  it("measures label widths per character class", () => {
    expect(largeurEm("MW@#%")).toBe(4.6);
    expect(largeurEm("AÉÜ")).toBe(2.04);
    expect(largeurEm("mw il1!.,;:'’|()[] ")).toBe(7);
    expect(largeurEm("frtj-/")).toBe(2.52);
    expect(largeurEm("aé*")).toBe(1.68);
  });
});

describe("width profiles", () => {
  it.each<[FieldDefinition, string]>([
    [champ("numero_lot", "N° lot / Âge bébé", "texte", { court: true }), "modere"],
    [champ("x", "Âge de l'enfant", "texte", { court: true }), "modere"],
    [champ("x", "Tranche d'age", "texte"), "compact"],
    [champ("nb_places_libres", "Places", "texte"), "compact"],
    [champ("nb_", "Places", "texte"), "genereux"],
    [champ("prix_achat", "Prix", "decimal"), "genereux"],
    [champ("remarques_client", "Notes", "texte"), "pleine_largeur"],
    [champ("adresse_client", "Où", "texte"), "genereux"],
    [champ("destination", "Où", "texte", { court: true }), "genereux"],
    [champ("x", "Ville de naissance", "texte"), "modere"],
    [champ("x", "Nom complet du parent", "texte"), "etendu"],
    [champ("choix", "Choix", "select", { options: ["Court"] }), "modere"],
    [champ("choix", "Choix", "select", { options: ["Une option de plus de 24 caractères"] }), "genereux"],
  ])("%o → %s", (c, profil) => {
    expect(profilChamp(c)).toBe(profil);
  });
});

describe("rows and percentages", () => {
  it.each([
    [[20, 20, 20, 30], [22, 22, 22, 34]],
    [[30, 20, 10, 20], [38, 25, 12, 25]],
    [[20, 20, 20, 10], [29, 29, 28, 14]],
    [[40, 20, 20], [50, 25, 25]],
    [[0, 0, 0], [34, 33, 33]],
    [[100], [100]],
    [[], []],
    // Small shares are raised to 10 and the excess is taken back from the largest.
    [[5, 5, 90, 10], [10, 10, 70, 10]],
  ])("weights %j → %j", (poids, attendu) => {
    expect(pourcentagesLigne(poids)).toEqual(attendu);
  });

  it.each([
    // Module 4 gives four, three, then the notes alone.
    [[20, 20, 30, 30, 20, 40, 20, 100], [[0, 1, 2, 3], [4, 5, 6], [7]]],
    // A lone small field joins the previous row when it fits within 115.
    [[40, 30, 20, 20], [[0, 1, 2, 3]]],
    [[40, 40, 30], [[0, 1, 2]]],
    // Otherwise it takes the previous row's last field.
    [[20, 20, 30, 30, 30, 100], [[0, 1, 2], [3, 4], [5]]],
    // Never after a full-width row.
    [[100, 20], [[0], [1]]],
  ])("weights %j lay out as %j", (poids, attendu) => {
    expect(lignesDePoids(poids)).toEqual(attendu);
  });

  it("numbers rows in order across the module", () => {
    const lignes = dispositionChamps(CATALOGUE[3].champs).map((d) => d.ligneIndex);
    expect(lignes).toEqual([0, 0, 0, 0, 1, 1, 1, 2]);
  });

  it.each([
    [[true, false, true], ["full", "full", "full"]],
    [[true, true, true], ["half", "half", "full"]],
    [[true, true, false, true, true], ["half", "half", "full", "half", "half"]],
    [[false, true, false], ["full", "full", "full"]],
  ])("phone columns %j → %j", (compatibles, attendu) => {
    expect(colonnesTelephone(compatibles)).toEqual(attendu);
  });
});
