// The vaccination record (schedule 0–24 months, reminders and doses given).

import type { ModuleDefinition } from "./catalogue-types";
import { calculReste, calculTotal, champ, compteStatut, compteTous, documentA4, regleAujourdhui, regleCode, sommeChamp } from "./catalogue-regles";
import { EXEMPLES } from "./exemples";

export const moduleVaccinations: ModuleDefinition = {
  id: "module1",
  nom: "Carnet de vaccinations (PEV 0–24 mois), rappels et doses administrées",
  nomCourt: "Vaccins PEV",
  icone: "calendrier",
  table: "vaccinations_bebe",
  objetCentral: "Vaccination",
  champs: [
    champ("code_vaccin", "Code dose", "texte", true, true, { auto: regleCode("VAC") }),
    champ("date_injection", "Date vaccin", "date", true, true, { auto: regleAujourdhui }),
    champ("date_rappel", "Prochain rappel", "date", true, true, { auto: regleAujourdhui }),
    champ("nom_vaccin", "Vaccin (Calendrier PEV)", "select", true, false, {
      options: [
        "BCG + Polio 0 (Naissance)",
        "Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)",
        "Penta 2 + Polio 2 + PCV13 + Rota (10 sem.)",
        "Penta 3 + Polio 3 + VPI (14 sem.)",
        "Rougeole 1 + Fièvre Jaune + Vit. A (9 mois)",
        "Rappel Rougeole 2 + Méningite (15–18 mois)",
      ],
    }),
    champ("centre_sante", "PMI / Clinique / Hôpital", "texte", true, false),
    champ("numero_lot", "N° lot / Âge bébé", "texte", true, true),
    champ("quantite", "Nb doses", "entier", true, true),
    champ("prix_unitaire", "Frais vaccin/carnet", "montant", true, true),
    champ("montant_total", "Total frais", "calcule", false, true, { calcule: calculTotal }),
    champ("montant_verse", "Payé", "montant", true, true),
    champ("reste_a_payer", "Reste dû", "calcule", false, true, { calcule: calculReste }),
    champ("statut", "Statut dose", "statut", true, true, {
      options: ["Administré & Validé", "Programmé — À venir", "Rappel imminent", "Reporté (fièvre)"],
    }),
    champ(
      "observations",
      "Température après injection, réaction au point d'injection, paracétamol pédiatrique et nom du soignant",
      "textarea",
      false,
      false,
    ),
  ],
  colonnes: ["code_vaccin", "date_injection", "date_rappel", "nom_vaccin", "centre_sante", "statut"],
  triDefaut: { colonne: "date_injection", sens: "desc" },
  indicateurs: [
    { libelle: "Total total frais", estMontant: true, formule: sommeChamp("montant_total") },
    { libelle: "Reste à recouvrer", estMontant: true, formule: sommeChamp("reste_a_payer") },
    { libelle: "Vaccins PEV (Administré & Validé)", estMontant: false, formule: compteStatut("Administré & Validé") },
    { libelle: "Total vaccins pev", estMontant: false, formule: compteTous },
  ],
  documents: [
    documentA4("carnet-vaccinal-bebe-a4", "Carnet récapitulatif officiel des vaccinations du nourrisson (0–24 mois) A4"),
  ],
  parametres: [],
  exemples: EXEMPLES.module1,
};
