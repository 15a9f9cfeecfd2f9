// The shape of a module definition: its fields, list, indicators and documents.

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
