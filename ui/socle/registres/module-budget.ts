// The baby's budget and expenses.

import type { ModuleDefinition } from "./catalogue-types";
import { champ, compteStatut, compteTous, documentA4, regleAujourdhui, regleCode, sommeChamp } from "./catalogue-regles";
import { EXEMPLES } from "./exemples";

export const moduleBudget: ModuleDefinition = {
  id: "module5",
  nom: "Budget bébé et dépenses (couches, lait, pédiatre, pharmacie et layette)",
  nomCourt: "Budget Bébé",
  icone: "banque",
  table: "budget_depenses_bebe",
  objetCentral: "Dépense bébé",
  champs: [
    champ("numero_piece", "N° suivi", "texte", true, true, { auto: regleCode("CAI") }),
    champ("date_operation", "Date achat", "date", true, true, { auto: regleAujourdhui }),
    champ("type_operation", "Catégorie", "select", true, true, {
      options: [
        "Couches, Lingettes & Hygiène",
        "Lait infantile & Alimentation",
        "Consultation pédiatre & Vaccins",
        "Pharmacie, Vitamines & Soins",
        "Layette, Vêtements & Puériculture",
        "Budget / Participation familiale",
      ],
    }),
    champ("libelle_operation", "Article / Soin acheté", "texte", true, false),
    champ("montant", "Montant", "montant", true, true),
    champ("mode_paiement", "Paiement", "select", true, true, {
      options: ["Espèces", "MTN Mobile Money", "Airtel Money", "Orange Money", "Wave", "Carte / Virement"],
    }),
    champ("reference_suivi", "Lieu / Pharmacie", "texte", false, true),
    champ("statut", "Statut", "statut", true, true, { options: ["Payée", "Prévue", "Rapprochée"] }),
    champ(
      "observations",
      "Taille couches, marque bien tolérée ou durée du stock (ex. paquet pour 2 semaines)",
      "textarea",
      false,
      false,
    ),
  ],
  colonnes: ["numero_piece", "date_operation", "type_operation", "libelle_operation", "montant", "mode_paiement"],
  triDefaut: { colonne: "date_operation", sens: "desc" },
  indicateurs: [
    { libelle: "Total montant", estMontant: true, formule: sommeChamp("montant") },
    { libelle: "Budget Bébé (Payée)", estMontant: false, formule: compteStatut("Payée") },
    { libelle: "Total budget bébé", estMontant: false, formule: compteTous },
  ],
  documents: [
    documentA4("bilan-budget-bebe-a4", "État mensuel des dépenses santé, alimentation et puériculture bébé A4"),
  ],
  parametres: [],
  exemples: EXEMPLES.module5,
};
