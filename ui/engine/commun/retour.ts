/** Window events between the shell and the screens. */
export const EVENEMENT_RETOUR = "kalixo-back";
export const EVENEMENT_RETOUR_CALENDRIER = "kalixo-back-cal";
export const EVENEMENT_RETOUR_MODULE = "kalixo-back-module";

/**
 * A date field marks its open calendar popover with this attribute; the back request then only
 * closes the popover (by dispatching EVENEMENT_RETOUR_CALENDRIER).
 */
export const ATTRIBUT_CALENDRIER_OUVERT = "data-calendrier-ouvert";
