// Paediatric appointments, consultations and emergency medical contacts.

import type { ModuleDefinition } from "./catalogue-types";
import { champ, compteStatut, compteTous, documentA4, regleAujourdhui, regleCode } from "./catalogue-regles";
import { EXEMPLES } from "./exemples";

export const modulePediatrie: ModuleDefinition = {
  id: "module4",
  nom: "Rendez-vous pédiatriques, consultations, PMI et contacts médicaux d'urgence",
  nomCourt: "Pédiatre & RDV",
  icone: "equipe",
  table: "consultations_pediatrie_bebe",
  objetCentral: "Visite / Contact médical",
  champs: [
    champ("code_rdv", "N° fiche RDV", "texte", true, true, { auto: regleCode("RDV") }),
    champ("date_rdv", "Date RDV", "date", true, true, { auto: regleAujourdhui }),
    champ("nom_praticien", "Pédiatre / PMI / Urgence", "texte", true, false),
    champ("type_consultation", "Type suivi", "select", true, true, {
      options: [
        "Visite mensuelle pédiatre",
        "Consultation PMI / Vaccination",
        "Urgence fièvre / toux / palu",
        "Contrôle ORL / Dentaire",
        "Pharmacie garde / Sage-femme",
      ],
    }),
    champ("telephone", "Téléphone / Urgence", "texte", true, true),
    champ("motif_diagnostic", "Motif & avis médical", "texte", true, false),
    champ("statut", "Statut", "statut", true, true, {
      options: ["Effectué — RAS", "Rendez-vous confirmé", "Traitement en cours", "Contact urgence 24h/24"],
    }),
    champ(
      "observations",
      "Ordonnance, posologie sirop (ml/poids), température constatée et questions pour la prochaine visite",
      "textarea",
      false,
      false,
    ),
  ],
  colonnes: ["code_rdv", "date_rdv", "nom_praticien", "type_consultation", "telephone", "statut"],
  triDefaut: { colonne: "date_rdv", sens: "desc" },
  indicateurs: [
    { libelle: "Pédiatre & RDV (Effectué — RAS)", estMontant: false, formule: compteStatut("Effectué — RAS") },
    { libelle: "Total pédiatre & rdv", estMontant: false, formule: compteTous },
  ],
  documents: [
    documentA4("dossier-suivi-pediatrique-a4", "Fiche de suivi pédiatrique, consultations et numéros d'urgence bébé A4"),
  ],
  parametres: [],
  exemples: EXEMPLES.module4,
};
