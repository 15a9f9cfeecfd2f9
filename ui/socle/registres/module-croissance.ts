// The growth curve (weight, height, head circumference) and awakening steps.

import type { ModuleDefinition } from "./catalogue-types";
import { calculTotal, champ, compteStatut, compteTous, documentA4, regleAujourdhui, regleCode, sommeChamp } from "./catalogue-regles";
import { EXEMPLES } from "./exemples";

/** The growth module, the one the growth chart reads. */
export const MODULE_CROISSANCE = "module2";

export const moduleCroissance: ModuleDefinition = {
  id: MODULE_CROISSANCE,
  nom: "Courbe de croissance (poids, taille, périmètre crânien) et étapes d'éveil",
  nomCourt: "Croissance & Éveil",
  icone: "liste",
  table: "croissance_eveil_bebe",
  objetCentral: "Mesure croissance",
  champs: [
    champ("code_mesure", "Code mesure", "texte", true, true, { auto: regleCode("CRO") }),
    champ("date_mesure", "Date pesée", "date", true, true, { auto: regleAujourdhui }),
    champ("age_bebe", "Âge bébé", "texte", true, true),
    champ("poids_kg", "Poids (kg)", "decimal", true, true),
    champ("taille_cm", "Taille (cm)", "decimal", true, true),
    champ("perimetre_cranien_cm", "Tour tête (cm)", "decimal", true, true),
    champ("etape_eveil", "Étape d'éveil observée", "select", true, false, {
      options: [
        "Sourire réponse & suivi du regard",
        "Tient sa tête & gazouille",
        "Se retourne & attrape ses jouets",
        "Position assise sans appui",
        "Premières dents & quatre pattes",
        "Se met debout & premiers pas",
        "Premiers mots & jeux d'imitation",
      ],
    }),
    champ("quantite", "Nb dents", "entier", true, true),
    champ("prix_unitaire", "Frais bilan", "montant", true, true),
    champ("montant_total", "Coût visite", "calcule", false, true, { calcule: calculTotal }),
    champ("statut", "Courbe OMS", "statut", true, true, {
      options: ["Courbe normale OMS", "Excellente progression", "À surveiller (poids)", "Avis pédiatre conseillé"],
    }),
    champ(
      "observations",
      "Qualité du sommeil, poussées dentaires, motricité, tonus et commentaires du pédiatre",
      "textarea",
      false,
      false,
    ),
  ],
  colonnes: ["code_mesure", "date_mesure", "age_bebe", "poids_kg", "taille_cm", "etape_eveil"],
  triDefaut: { colonne: "date_mesure", sens: "desc" },
  indicateurs: [
    { libelle: "Total coût visite", estMontant: true, formule: sommeChamp("montant_total") },
    { libelle: "Croissance & Éveil (Courbe normale OMS)", estMontant: false, formule: compteStatut("Courbe normale OMS") },
    { libelle: "Total croissance & éveil", estMontant: false, formule: compteTous },
  ],
  documents: [
    documentA4("bilan-croissance-eveil-a4", "Tableau de croissance (poids/taille/PC) et journal d'éveil du nourrisson A4"),
  ],
  parametres: [],
  exemples: EXEMPLES.module2,
};
