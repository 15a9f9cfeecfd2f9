// Texts of the offline help: the getting-started page and the guide page of each module.
import type { ModuleDefinition } from "../../socle/registres/catalogue-types";

export interface CarteAide {
  titre: string;
  /** The text in parts; `gras` parts are shown in bold. */
  texte: readonly { texte: string; gras?: boolean }[];
}

export const PRISE_EN_MAIN: readonly CarteAide[] = [
  {
    titre: "Travail 100 % hors ligne et données locales",
    texte: [
      {
        texte:
          "Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.",
      },
    ],
  },
  {
    titre: "Sauvegardes chiffrées et sécurité",
    texte: [
      { texte: "Dans " },
      { texte: "Paramètres", gras: true },
      {
        texte:
          ", exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.",
      },
    ],
  },
];

export interface PageModule {
  titre: string;
  objet: string;
  etapes: readonly string[];
  bouton: string;
}

/** Labels of the required fields, or of the first four fields when none is required. */
export function champsARenseigner(module: ModuleDefinition): string[] {
  const requis = module.champs.filter((c) => c.obligatoire);
  return (requis.length > 0 ? requis : module.champs.slice(0, 4)).map((c) => c.libelle);
}

export function pageModule(module: ModuleDefinition): PageModule {
  const document = module.documents[0]?.nom || "Document A4";
  return {
    titre: `Module : ${module.nom}`,
    objet: `Objet géré : ${module.objetCentral} · Document associé : ${document}.`,
    etapes: [
      "Touchez le bouton carré « + » en haut à droite de la liste pour ouvrir le formulaire de création.",
      `Renseignez les champs obligatoires : ${champsARenseigner(module).join(", ")}.`,
      "Cliquez sur Ouvrir sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher l'Aperçu A4, Imprimer ou Exporter en PDF.",
      "Utilisez Fiche vierge pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou CSV pour exporter / importer vos tableaux.",
    ],
    bouton: `Ouvrir ${module.nom}`,
  };
}
