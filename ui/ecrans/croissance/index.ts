// Growth against the WHO standards and what is due next: what the rest of the interface uses.
// The chart screen is reached through `EcranCourbesOmsDiffere` (its own chunk); the home card, the
// profile line and the form hint are small and load with the application.
export { EcranCourbesOmsDiffere } from "./EcranCourbesOmsDiffere";
export type { ProprietesEcranCourbesOms } from "./EcranCourbesOms";
export { IndicationCourbe, type ProprietesIndicationCourbe } from "./IndicationCourbe";
export { CarteAVenir, LigneProfilBebe, type ProprietesCarteAVenir } from "./CarteAVenir";
export { selectionnerAVenir, type EntreeAVenir } from "./a-venir";
export { appliquerProfil, enregistrerProfil, ligneProfil, profilBebe, type ProfilBebe, type SaisieProfil } from "./profil";
export { indicationStatut, zScoresFormulaire, type Indication, type StatutSuggere } from "./mesures";
export { chargerTablesOms } from "./chargeur-oms";
export type { Habillage, ContexteHabillage } from "./pdf-courbes";
