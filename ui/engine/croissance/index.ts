// Growth against the WHO standards and what is due next: what the rest of the interface uses.
export { EcranCourbesOms, TITRE_ECRAN_COURBES, type ProprietesEcranCourbesOms } from "./EcranCourbesOms";
export { FormulaireProfilBebe, type ProprietesFormulaireProfilBebe } from "./FormulaireProfilBebe";
export { IndicationCourbe, type ProprietesIndicationCourbe } from "./IndicationCourbe";
export { CarteAVenir, LigneProfilBebe, type ProprietesCarteAVenir } from "./CarteAVenir";
export { selectionnerAVenir, type EntreeAVenir } from "./a-venir";
export { appliquerProfil, enregistrerProfil, ligneProfil, profilBebe, type ProfilBebe, type SaisieProfil } from "./profil";
export { indicationStatut, mesuresDuBebe, zScoresFormulaire, type Indication, type StatutSuggere } from "./mesures";
export { chargerTablesOms } from "./chargeur-oms";
export { zScore, moisRevolus, joursDepuisNaissance, type Indicateur, type Sexe, type TablesOms } from "./oms";
export { descriptionPdfCourbes, exporterPdfCourbes, habillageSimple, nomFichierCourbes, type Habillage, type ContexteHabillage } from "./pdf-courbes";
