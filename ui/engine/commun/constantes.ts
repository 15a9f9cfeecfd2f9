// Fixed facts about the application and the table of its screens.

export const APPLICATION = Object.freeze({
  nom: "KALIXO Nidora Pro",
  finalite:
    "Accompagnez hors ligne la santé et l'éveil de votre bébé (0 à 2 ans) : carnet de vaccinations PEV, courbe de croissance, alimentation, rendez-vous pédiatre et budget bébé.",
  identifiantPaquet: "com.kalixo.nidora",
  prefixeHwid: "NDR",
  version: "1.0.1",
});

export const TITRE_PAGE = "KALIXO Nidora Pro — Application hors ligne KALIXO";
export const COULEUR_THEME = "#1D3F91";

export type Ecran = "accueil" | "module" | "parametres" | "equipe" | "journal" | "formation" | "aide" | "apropos";

export interface DescripteurEcran {
  ecran: Ecran;
  titreDefaut: string;
  estSecondaire: boolean;
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
}

function d(
  ecran: Ecran,
  titreDefaut: string,
  estSecondaire: boolean,
  afficherBarreContextuelle: boolean,
  afficherBarreInferieure: boolean,
  afficherBoutonAccueil: boolean,
): DescripteurEcran {
  return { ecran, titreDefaut, estSecondaire, afficherBarreContextuelle, afficherBarreInferieure, afficherBoutonAccueil };
}

export const ECRANS: readonly DescripteurEcran[] = [
  d("accueil", "Tableau de bord", false, false, true, false),
  d("module", "Module métier", false, false, true, true),
  d("parametres", "Paramètres", true, true, false, true),
  d("equipe", "Équipe & Wi-Fi local", true, true, false, true),
  d("journal", "Journal d'audit SHA-256", true, true, false, true),
  d("formation", "Formation hors ligne", true, true, false, true),
  d("aide", "Aide interactive", true, true, false, true),
  d("apropos", "À propos", true, true, false, true),
];

export function descripteur(ecran: Ecran): DescripteurEcran {
  return ECRANS.find((e) => e.ecran === ecran) ?? ECRANS[0];
}

export const RAISON_DEMARRAGE = "Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.";
export const RAISON_MANUELLE = "Session verrouillée manuellement.";
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = "Verrouillage automatique après 15 minutes en arrière-plan.";

/** Owner's device: lock after this long without a key or pointer press, or this long hidden. */
export const LIMITE_INACTIVITE_MS = 900_000;
/** Collaborator page: sign out after this long. */
export const LIMITE_INACTIVITE_COLLABORATEUR_MS = 300_000;
export const PERIODE_VEILLE_MS = 15_000;
