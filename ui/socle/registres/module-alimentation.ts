// The feeding log (breastfeeding, bottles, diversification and porridges).

import type { ModuleDefinition } from "./catalogue-types";
import { calculTotal, champ, compteStatut, compteTous, documentA4, regleAujourdhui, regleCode, sommeChamp } from "./catalogue-regles";
import { EXEMPLES } from "./exemples";

export const moduleAlimentation: ModuleDefinition = {
  id: "module3",
  nom: "Suivi de l'alimentation (allaitement, biberons, diversification et bouillies)",
  nomCourt: "Alimentation",
  icone: "inventaire",
  table: "alimentation_bebe",
  objetCentral: "Journal alimentaire",
  champs: [
    champ("code_repas", "Code repas", "texte", true, true, { auto: regleCode("ALI") }),
    champ("date_repas", "Date journal", "date", true, true, { auto: regleAujourdhui }),
    champ("type_alimentation", "Mode repas", "select", true, true, {
      options: [
        "Allaitement maternel exclusif",
        "Lait infantile (Biberon 1er/2e âge)",
        "Bouillie enrichie (maïs/soja/arachide)",
        "Purée légumes & fruits frais",
        "Repas familial mixé + protéines",
      ],
    }),
    champ("detail_menu", "Aliments / Lait & horaires", "texte", true, false),
    champ("tolerance_bebe", "Tolérance", "select", true, true, {
      options: ["Très bien toléré", "Appétit moyen", "Refus / Régurgitation", "Réaction à signaler"],
    }),
    champ("quantite", "Tétées / Repas", "entier", true, true),
    champ("prix_unitaire", "Coût / unité", "montant", true, true),
    champ("montant_total", "Coût jour/lot", "calcule", false, true, { calcule: calculTotal }),
    champ("statut", "Validation", "statut", true, true, {
      options: ["Adopté — Validé", "Nouvel aliment testé", "Transition sevrage", "À éviter"],
    }),
    champ(
      "observations",
      "Volumes ml biberon, eau minérale/bouillie, vitamine D et signes éventuels de coliques ou d'allergie",
      "textarea",
      false,
      false,
    ),
  ],
  colonnes: ["code_repas", "date_repas", "type_alimentation", "detail_menu", "quantite", "tolerance_bebe"],
  triDefaut: { colonne: "date_repas", sens: "desc" },
  indicateurs: [
    { libelle: "Total coût jour/lot", estMontant: true, formule: sommeChamp("montant_total") },
    { libelle: "Alimentation (Adopté — Validé)", estMontant: false, formule: compteStatut("Adopté — Validé") },
    { libelle: "Total alimentation", estMontant: false, formule: compteTous },
  ],
  documents: [documentA4("journal-alimentation-bebe-a4", "Journal d'alimentation et de diversification du nourrisson A4")],
  parametres: [],
  exemples: EXEMPLES.module3,
};
