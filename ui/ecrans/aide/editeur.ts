// The maker's own values shown by the help and about screens. Every external address here stays
// inside what the desktop host agrees to open (WhatsApp, the maker's shop and web site).

/** Support line on WhatsApp, as shown. */
export const NUMERO_ASSISTANCE = "+242 06 000 00 00";

/** The maker's portal. */
export const ADRESSE_PORTAIL = "https://www.kalixo.app/";

export const EDITEUR = Object.freeze({
  mention: "POUR KALIXO",
  signataire: "La Direction de l'édition",
  nomSignataire: "Équipe éditoriale KALIXO",
});
