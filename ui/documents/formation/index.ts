// Training, practice mode and certificates.
export { EcranFormation, type ProprietesFormation } from "./EcranFormation";
export { FournisseurModeFormation, useModeFormation, type ModeFormation } from "./mode-formation";
export { estPratique, lignesPratique, lignesReelles, lignesVisibles, tablesSansPratique } from "./pratique";
