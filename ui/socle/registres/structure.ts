// What is stored under `parametres` "structure": the identity printed on documents and, beside it,
// the baby's profile; and the country table.

/** The identity printed at the head and foot of documents. */
export interface IdentiteDocuments {
  /** The name at the head of documents (the family's or the organisation's). */
  nomOrganisme: string;
  /** Extra header lines. */
  niveaux: string[];
  paysCode: string;
  /** Currency label used by the amount format. */
  devise: string;
  /** Right header notes (may hold line breaks). */
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
}

/**
 * The baby's profile (growth charts, home screen): first name, date of birth "JJ/MM/AAAA", sex. It is
 * stored with the identity, so that it travels with backups and the LAN snapshot.
 */
export interface ProfilBebeStocke {
  bebePrenom?: string;
  bebeNaissance?: string;
  bebeSexe?: "F" | "M";
}

/** The stored record: the identity and the baby's profile side by side, under their own keys. */
export type Structure = IdentiteDocuments & ProfilBebeStocke;

/** A fresh copy of the default identity. */
export function structureParDefaut(): Structure {
  return {
    nomOrganisme: "Mon Entreprise",
    niveaux: [],
    paysCode: "CG",
    devise: "FCFA",
    mentionsDroite: "République du Congo\nDevise : FCFA (XAF)",
    villeSignature: "Brazzaville",
    signataireTitre: "",
    signataireNom: "",
    signataireFonction: "Le Responsable",
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

const CLES_TEXTE = [
  "nomOrganisme",
  "paysCode",
  "devise",
  "mentionsDroite",
  "villeSignature",
  "signataireTitre",
  "signataireNom",
  "signataireFonction",
] as const;
const CLES_BOOLEEN = ["afficherLogo", "apposerSignature", "apposerCachet"] as const;
const CLES_IMAGE = ["logoDataUrl", "signatureDataUrl", "cachetDataUrl"] as const;

/**
 * A stored value merged over the defaults, key by key. Values of the wrong type are dropped
 * (the default stays); images are kept only as "data:image/…" texts; the baby's profile keys only
 * when valid (a non-blank name, a real "JJ/MM/AAAA" date, "F" or "M"). Unknown keys are not kept.
 */
export function fusionnerStructure(stockee: unknown): Structure {
  const s = structureParDefaut();
  if (!stockee || typeof stockee !== "object" || Array.isArray(stockee)) return s;
  const v = stockee as { [cle: string]: unknown };
  for (const cle of CLES_TEXTE) if (typeof v[cle] === "string") s[cle] = v[cle] as string;
  for (const cle of CLES_BOOLEEN) if (typeof v[cle] === "boolean") s[cle] = v[cle] as boolean;
  for (const cle of CLES_IMAGE) {
    const image = v[cle];
    if (typeof image === "string" && /^data:image\//i.test(image)) s[cle] = image;
  }
  if (typeof v.bebePrenom === "string" && v.bebePrenom.trim() !== "") s.bebePrenom = v.bebePrenom.trim();
  const naissance = v.bebeNaissance;
  if (typeof naissance === "string" && estDateCalendaire(naissance)) s.bebeNaissance = naissance;
  if (v.bebeSexe === "F" || v.bebeSexe === "M") s.bebeSexe = v.bebeSexe;
  if (Array.isArray(v.niveaux)) s.niveaux = v.niveaux.filter((n): n is string => typeof n === "string");
  else if (typeof v.niveaux === "string") s.niveaux = v.niveaux.split("\n").filter((n) => n.trim() !== "");
  return s;
}

export interface Pays {
  nom: string;
  code: string;
  indicatif: string;
  devise: string;
  deviseAffichee: string;
}

export const PAYS: readonly Pays[] = [
  { nom: "Cameroun", code: "CM", indicatif: "+237", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "République centrafricaine", code: "CF", indicatif: "+236", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "République du Congo", code: "CG", indicatif: "+242", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "Gabon", code: "GA", indicatif: "+241", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "Tchad", code: "TD", indicatif: "+235", devise: "XAF", deviseAffichee: "FCFA" },
  { nom: "Bénin", code: "BJ", indicatif: "+229", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Burkina Faso", code: "BF", indicatif: "+226", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Côte d'Ivoire", code: "CI", indicatif: "+225", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Mali", code: "ML", indicatif: "+223", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Niger", code: "NE", indicatif: "+227", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Sénégal", code: "SN", indicatif: "+221", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "Togo", code: "TG", indicatif: "+228", devise: "XOF", deviseAffichee: "FCFA" },
  { nom: "République démocratique du Congo", code: "CD", indicatif: "+243", devise: "CDF", deviseAffichee: "CDF" },
];

/** The country with that code; an unknown code gives the third row (République du Congo). */
export function paysParCode(code: unknown): Pays {
  return PAYS.find((p) => p.code === code) ?? PAYS[2];
}

/** True for a "JJ/MM/AAAA" text naming a real day between 1900 and 2100. */
function estDateCalendaire(texte: string): boolean {
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(texte);
  if (!m) return false;
  const [jour, mois, annee] = [Number(m[1]), Number(m[2]), Number(m[3])];
  if (annee < 1900 || annee > 2100) return false;
  const d = new Date(Date.UTC(annee, mois - 1, jour));
  return d.getUTCFullYear() === annee && d.getUTCMonth() === mois - 1 && d.getUTCDate() === jour;
}
