// The module catalogue: five declarative module definitions, in menu order. Everything the
// engine shows or stores for a module (store, form, list, indicators, documents, examples)
// is built from these definitions; adding a field means editing this file only.

import { EXEMPLES } from "./exemples";
import { dateDuJour, lireNombre, maintenantMs } from "../commun/formats";

export type TypeChamp =
  | "texte"
  | "date"
  | "select"
  | "statut"
  | "entier"
  | "decimal"
  | "montant"
  | "calcule"
  | "textarea";

/** Field values of a record, by field key. */
export type Valeurs = { [cle: string]: unknown };

export interface FieldDefinition {
  cle: string;
  libelle: string;
  type: TypeChamp;
  /** A value is required before saving (default false). */
  obligatoire?: boolean;
  /** The value is short; it weighs on form layout (default false). */
  court?: boolean;
  /** Allowed values of a `select` or `statut` field; the first is the default. */
  options?: readonly string[];
  /** Value proposed for a new record. */
  auto?: () => string | number;
  /** Value of a `calcule` field from the record's values. */
  calcule?: (valeurs: Valeurs) => number;
}

export interface IndicateurDefinition {
  libelle: string;
  /** The value is shown as an amount (default false). */
  estMontant?: boolean;
  formule: (enregistrements: readonly Valeurs[]) => number;
}

export interface DocumentDefinition {
  id: string;
  nom: string;
  format: "A4";
  signable: boolean;
}

export interface TriDefaut {
  colonne: string;
  sens: "asc" | "desc";
}

export interface ModuleDefinition {
  id: string;
  nom: string;
  nomCourt?: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: readonly FieldDefinition[];
  colonnes: readonly string[];
  triDefaut: TriDefaut;
  indicateurs: readonly IndicateurDefinition[];
  documents: readonly DocumentDefinition[];
  parametres: readonly unknown[];
  exemples: readonly Valeurs[];
}

// ---------------------------------------------------------------- auto-value rules

/** Code rule "{PREFIX}-{year}-{last4}": local year, last four decimal digits of the time in ms. */
export function codeAuto(prefixe: string, ms: number = maintenantMs()): string {
  const annee = String(new Date(ms).getFullYear()).padStart(4, "0");
  const fin = String(Math.trunc(ms)).slice(-4).padStart(4, "0");
  return `${prefixe}-${annee}-${fin}`;
}

const regleCode = (prefixe: string) => () => codeAuto(prefixe);
const regleAujourdhui = () => dateDuJour();

// ---------------------------------------------------------------- computed fields

/** total = max(0, quantite × prix_unitaire). */
export function calculTotal(v: Valeurs): number {
  return Math.max(0, lireNombre(v.quantite) * lireNombre(v.prix_unitaire));
}

/** remainder = max(0, max(0, quantite × prix_unitaire) − montant_verse). */
export function calculReste(v: Valeurs): number {
  return Math.max(0, Math.max(0, lireNombre(v.quantite) * lireNombre(v.prix_unitaire)) - lireNombre(v.montant_verse));
}

/** A copy of the values with every `calcule` field set from its formula, in field order. */
export function appliquerCalculs(module: ModuleDefinition, valeurs: Valeurs): Valeurs {
  const copie: Valeurs = { ...valeurs };
  for (const champ of module.champs) {
    if (champ.type === "calcule" && champ.calcule) copie[champ.cle] = champ.calcule(valeurs);
  }
  return copie;
}

/** The values proposed for a new record: `auto`, else today for a date, else the first option, else "". */
export function valeursParDefaut(module: ModuleDefinition): Valeurs {
  const valeurs: Valeurs = {};
  for (const champ of module.champs) {
    if (champ.auto) valeurs[champ.cle] = champ.auto();
    else if (champ.type === "date") valeurs[champ.cle] = dateDuJour();
    else if ((champ.type === "select" || champ.type === "statut") && champ.options?.length) valeurs[champ.cle] = champ.options[0];
    else valeurs[champ.cle] = "";
  }
  return valeurs;
}

// ---------------------------------------------------------------- indicator formulas

/** Sum of one field over the records whose `statut` is not "Annulée". */
export function sommeChamp(cle: string) {
  return (enregistrements: readonly Valeurs[]) =>
    enregistrements.reduce((total, e) => (e.statut === "Annulée" ? total : total + lireNombre(e[cle])), 0);
}

/** Number of records whose `statut` equals the option. */
export function compteStatut(option: string) {
  return (enregistrements: readonly Valeurs[]) => enregistrements.filter((e) => e.statut === option).length;
}

/** Number of all records. */
export function compteTous(enregistrements: readonly Valeurs[]): number {
  return enregistrements.length;
}

// ---------------------------------------------------------------- the five modules

const document = (id: string, nom: string): DocumentDefinition => ({ id, nom, format: "A4", signable: true });

function champ(
  cle: string,
  libelle: string,
  type: TypeChamp,
  obligatoire: boolean,
  court: boolean,
  extra: Partial<Pick<FieldDefinition, "options" | "auto" | "calcule">> = {},
): FieldDefinition {
  return { cle, libelle, type, obligatoire, court, ...extra };
}

const module1: ModuleDefinition = {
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
    document("carnet-vaccinal-bebe-a4", "Carnet récapitulatif officiel des vaccinations du nourrisson (0–24 mois) A4"),
  ],
  parametres: [],
  exemples: EXEMPLES.module1,
};

const module2: ModuleDefinition = {
  id: "module2",
  nom: "Courbe de croissance (poids, taille, périmètre crânien) et étapes d'éveil",
  nomCourt: "Croissance & Éveil",
  icone: "liste",
  table: "croissance_eveil_bebe",
  objetCentral: "Mesure croissance",
  champs: [
    champ("code_mesure", "Code mesure", "texte", true, true, { auto: regleCode("CRO") }),
    champ("date_mesure", "Date pesée", "date", true, true, { auto: regleAujourdhui }),
    champ("age_bebe", "Âge bébé", "texte", true, true),
    champ("poids_kg", "Poids (kg)", "decimal", true, true),
    champ("taille_cm", "Taille (cm)", "decimal", true, true),
    champ("perimetre_cranien_cm", "Tour tête (cm)", "decimal", true, true),
    champ("etape_eveil", "Étape d'éveil observée", "select", true, false, {
      options: [
        "Sourire réponse & suivi du regard",
        "Tient sa tête & gazouille",
        "Se retourne & attrape ses jouets",
        "Position assise sans appui",
        "Premières dents & quatre pattes",
        "Se met debout & premiers pas",
        "Premiers mots & jeux d'imitation",
      ],
    }),
    champ("quantite", "Nb dents", "entier", true, true),
    champ("prix_unitaire", "Frais bilan", "montant", true, true),
    champ("montant_total", "Coût visite", "calcule", false, true, { calcule: calculTotal }),
    champ("statut", "Courbe OMS", "statut", true, true, {
      options: ["Courbe normale OMS", "Excellente progression", "À surveiller (poids)", "Avis pédiatre conseillé"],
    }),
    champ(
      "observations",
      "Qualité du sommeil, poussées dentaires, motricité, tonus et commentaires du pédiatre",
      "textarea",
      false,
      false,
    ),
  ],
  colonnes: ["code_mesure", "date_mesure", "age_bebe", "poids_kg", "taille_cm", "etape_eveil"],
  triDefaut: { colonne: "date_mesure", sens: "desc" },
  indicateurs: [
    { libelle: "Total coût visite", estMontant: true, formule: sommeChamp("montant_total") },
    { libelle: "Croissance & Éveil (Courbe normale OMS)", estMontant: false, formule: compteStatut("Courbe normale OMS") },
    { libelle: "Total croissance & éveil", estMontant: false, formule: compteTous },
  ],
  documents: [
    document("bilan-croissance-eveil-a4", "Tableau de croissance (poids/taille/PC) et journal d'éveil du nourrisson A4"),
  ],
  parametres: [],
  exemples: EXEMPLES.module2,
};

const module3: ModuleDefinition = {
  id: "module3",
  nom: "Suivi de l'alimentation (allaitement, biberons, diversification et bouillies)",
  nomCourt: "Alimentation",
  icone: "inventaire",
  table: "alimentation_bebe",
  objetCentral: "Journal alimentaire",
  champs: [
    champ("code_repas", "Code repas", "texte", true, true, { auto: regleCode("ALI") }),
    champ("date_repas", "Date journal", "date", true, true, { auto: regleAujourdhui }),
    champ("type_alimentation", "Mode repas", "select", true, true, {
      options: [
        "Allaitement maternel exclusif",
        "Lait infantile (Biberon 1er/2e âge)",
        "Bouillie enrichie (maïs/soja/arachide)",
        "Purée légumes & fruits frais",
        "Repas familial mixé + protéines",
      ],
    }),
    champ("detail_menu", "Aliments / Lait & horaires", "texte", true, false),
    champ("tolerance_bebe", "Tolérance", "select", true, true, {
      options: ["Très bien toléré", "Appétit moyen", "Refus / Régurgitation", "Réaction à signaler"],
    }),
    champ("quantite", "Tétées / Repas", "entier", true, true),
    champ("prix_unitaire", "Coût / unité", "montant", true, true),
    champ("montant_total", "Coût jour/lot", "calcule", false, true, { calcule: calculTotal }),
    champ("statut", "Validation", "statut", true, true, {
      options: ["Adopté — Validé", "Nouvel aliment testé", "Transition sevrage", "À éviter"],
    }),
    champ(
      "observations",
      "Volumes ml biberon, eau minérale/bouillie, vitamine D et signes éventuels de coliques ou d'allergie",
      "textarea",
      false,
      false,
    ),
  ],
  colonnes: ["code_repas", "date_repas", "type_alimentation", "detail_menu", "quantite", "tolerance_bebe"],
  triDefaut: { colonne: "date_repas", sens: "desc" },
  indicateurs: [
    { libelle: "Total coût jour/lot", estMontant: true, formule: sommeChamp("montant_total") },
    { libelle: "Alimentation (Adopté — Validé)", estMontant: false, formule: compteStatut("Adopté — Validé") },
    { libelle: "Total alimentation", estMontant: false, formule: compteTous },
  ],
  documents: [document("journal-alimentation-bebe-a4", "Journal d'alimentation et de diversification du nourrisson A4")],
  parametres: [],
  exemples: EXEMPLES.module3,
};

const module4: ModuleDefinition = {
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
    document("dossier-suivi-pediatrique-a4", "Fiche de suivi pédiatrique, consultations et numéros d'urgence bébé A4"),
  ],
  parametres: [],
  exemples: EXEMPLES.module4,
};

const module5: ModuleDefinition = {
  id: "module5",
  nom: "Budget bébé et dépenses (couches, lait, pédiatre, pharmacie et layette)",
  nomCourt: "Budget Bébé",
  icone: "banque",
  table: "budget_depenses_bebe",
  objetCentral: "Dépense bébé",
  champs: [
    champ("numero_piece", "N° suivi", "texte", true, true, { auto: regleCode("CAI") }),
    champ("date_operation", "Date achat", "date", true, true, { auto: regleAujourdhui }),
    champ("type_operation", "Catégorie", "select", true, true, {
      options: [
        "Couches, Lingettes & Hygiène",
        "Lait infantile & Alimentation",
        "Consultation pédiatre & Vaccins",
        "Pharmacie, Vitamines & Soins",
        "Layette, Vêtements & Puériculture",
        "Budget / Participation familiale",
      ],
    }),
    champ("libelle_operation", "Article / Soin acheté", "texte", true, false),
    champ("montant", "Montant", "montant", true, true),
    champ("mode_paiement", "Paiement", "select", true, true, {
      options: ["Espèces", "MTN Mobile Money", "Airtel Money", "Orange Money", "Wave", "Carte / Virement"],
    }),
    champ("reference_suivi", "Lieu / Pharmacie", "texte", false, true),
    champ("statut", "Statut", "statut", true, true, { options: ["Payée", "Prévue", "Rapprochée"] }),
    champ(
      "observations",
      "Taille couches, marque bien tolérée ou durée du stock (ex. paquet pour 2 semaines)",
      "textarea",
      false,
      false,
    ),
  ],
  colonnes: ["numero_piece", "date_operation", "type_operation", "libelle_operation", "montant", "mode_paiement"],
  triDefaut: { colonne: "date_operation", sens: "desc" },
  indicateurs: [
    { libelle: "Total montant", estMontant: true, formule: sommeChamp("montant") },
    { libelle: "Budget Bébé (Payée)", estMontant: false, formule: compteStatut("Payée") },
    { libelle: "Total budget bébé", estMontant: false, formule: compteTous },
  ],
  documents: [
    document("bilan-budget-bebe-a4", "État mensuel des dépenses santé, alimentation et puériculture bébé A4"),
  ],
  parametres: [],
  exemples: EXEMPLES.module5,
};

/** The five modules, in the order of every menu, of database creation, of backups and of example loading. */
export const CATALOGUE: readonly ModuleDefinition[] = [module1, module2, module3, module4, module5];

/** The module with that `id`; an unknown id gives the first module. */
export function moduleParId(id: unknown): ModuleDefinition {
  return CATALOGUE.find((m) => m.id === id) ?? CATALOGUE[0];
}

/** The module whose store is `table`, or undefined. */
export function moduleParTable(table: unknown): ModuleDefinition | undefined {
  return CATALOGUE.find((m) => m.table === table);
}

/** The short name of a module, its full name when it has none. */
export function nomCourtModule(module: ModuleDefinition): string {
  return module.nomCourt || module.nom;
}

/** Names of the five module stores, in catalogue order. */
export const TABLES_MODULES: readonly string[] = CATALOGUE.map((m) => m.table);

const MOTS_MONTANT_CALCULE = ["total", "reste", "valeur", "montant", "cout", "recette"];

/** Amounts: `montant` fields and computed fields whose key names an amount. */
export function estChampMontant(champ: Pick<FieldDefinition, "cle" | "type">): boolean {
  if (champ.type === "montant") return true;
  return champ.type === "calcule" && MOTS_MONTANT_CALCULE.some((m) => champ.cle.toLowerCase().includes(m));
}
