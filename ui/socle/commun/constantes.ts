// Fixed facts about the application.
import { PRODUIT } from "./produit";

export const APPLICATION = Object.freeze({
  nom: PRODUIT.nom,
  finalite:
    "Accompagnez hors ligne la santé et l'éveil de votre bébé (0 à 2 ans) : carnet de vaccinations PEV, courbe de croissance, alimentation, rendez-vous pédiatre et budget bébé.",
  identifiantPaquet: PRODUIT.identifiant,
  prefixeHwid: "NDR",
  version: PRODUIT.version,
});

export const TITRE_PAGE = `${PRODUIT.nom} — Application hors ligne KALIXO`;
export const COULEUR_THEME = "#1D3F91";
