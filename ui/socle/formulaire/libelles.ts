// Presentation of catalogue fields in the record form: short labels, placeholders, hints and the
// grid layout (rows with percentages on wide screens, half/full columns on phones). Everything
// here is a pure function of the field definitions and the currency label; nothing is stored.

import type { FieldDefinition } from "../registres/catalogue-types";

export type ProfilLargeur = "pleine_largeur" | "compact" | "modere" | "genereux" | "etendu";
export type ColonneTelephone = "half" | "full";

export const POIDS_PROFIL: Readonly<Record<ProfilLargeur, number>> = {
  pleine_largeur: 100,
  compact: 10,
  modere: 20,
  genereux: 30,
  etendu: 40,
};

export interface PresentationChamp {
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
  largeurEmEstimee: number;
  compatibleDemiColonne: boolean;
}

export interface DispositionChamp {
  profil: ProfilLargeur;
  poidsBase: number;
  pourcentage: number;
  ligneIndex: number;
}

/** The sample local number shown in telephone placeholders. */
export const EXEMPLE_TELEPHONE = "06 612 34 56";

const LONGUEUR_MAX = 26;

// A currency group: "(FCFA)", "( xaf )", "(F  CFA)"... with the spaces before it.
const SOURCE_DEVISE = String.raw`\s*\(\s*(?:FCFA|XAF|XOF|CDF|USD|EUR|F\s*CFA)\s*\)`;
const groupeDevise = () => new RegExp(SOURCE_DEVISE, "gi");

// Rewrite rules, applied in order, each to every occurrence. `\b` is the ASCII word boundary:
// an accented letter counts as a non-word character, as intended.
const APOS = "['’]";
const REECRITURES: ReadonlyArray<readonly [RegExp, string]> = [
  [groupeDevise(), ""],
  [/\s*\([^)]*\)/gi, ""],
  [new RegExp(String.raw`\bNum[ée]ro d${APOS}`, "gi"), "N° "],
  [/\bNum[ée]ro de la /gi, "N° "],
  [/\bNum[ée]ro du /gi, "N° "],
  [/\bNum[ée]ro de /gi, "N° "],
  [/\bNum[ée]ro /gi, "N° "],
  [new RegExp(String.raw`\bDate d${APOS}expiration (?:de l${APOS}|de la |du )?`, "gi"), "Fin "],
  [/\bDate de mise en /gi, "Date "],
  [/\bDate pr[ée]vue de /gi, "Date "],
  [/\bMontant total /gi, "Total "],
  [/\bMontant restant [àa] /gi, "Reste à "],
  [/\bMontant du /gi, ""],
  [/\bMontant de la /gi, ""],
  [/\bMontant des /gi, ""],
  [/\bQuantit[ée] totale /gi, "Qté "],
  [/\bNombre total de /gi, "Nb "],
  [/\bNombre de /gi, "Nb "],
  [new RegExp(String.raw`\bR[ée]f[ée]rence (?:du |de la |d${APOS})?`, "gi"), "Réf. "],
  [/\br[ée]capitulative /gi, ""],
  [/\bd[ée]ductibles admises\b/gi, "déductibles"],
  [/\br[ée]elle du /gi, ""],
  [/\bcalcul[ée]e?\b/gi, ""],
  [/\bactuellement /gi, ""],
  [/\bconcern[ée]e?s?\b/gi, ""],
  [/\bofficiel(?:le)?\b/gi, ""],
  [/\bconstat[ée]e?s?\b/gi, ""],
  [/\benregistr[ée]e?s?\b/gi, ""],
  [/ {2,}/g, " "],
];

const MOTS_FINAUX = new Set(["de", "du", "des", "la", "le", "les", "d'", "l'", "d’", "l’", "et", "ou", "en", "à", "pour"]);

function majusculeInitiale(texte: string): string {
  return texte ? texte.charAt(0).toUpperCase() + texte.slice(1) : texte;
}

function texteComplet(champ: Pick<FieldDefinition, "cle" | "libelle">): string {
  const complet = String(champ.libelle ?? "").trim();
  return complet || champ.cle;
}

/** The trimmed content of the first "(…)" group of the full label, or "". */
export function parenthese(champ: Pick<FieldDefinition, "cle" | "libelle">): string {
  const m = /\(([^)]*)\)/.exec(texteComplet(champ));
  return m ? m[1].trim() : "";
}

/** The short label of a field, with " ({devise})" at the end of amounts. */
export function labelCourt(champ: Pick<FieldDefinition, "cle" | "libelle" | "type">, devise = "FCFA"): string {
  const d = devise || "FCFA";
  const base = texteComplet(champ).replace(groupeDevise(), "").trim();
  let texte = base;
  for (const [motif, remplacement] of REECRITURES) texte = texte.replace(motif, remplacement);
  if (texte.length > LONGUEUR_MAX) texte = texte.split(/\s*[,;:]\s*/)[0];
  texte = majusculeInitiale(texte.trim());
  if (texte.length > LONGUEUR_MAX) {
    let garde = "";
    for (const mot of texte.split(/\s+/).filter(Boolean)) {
      const suivant = garde ? `${garde} ${mot}` : mot;
      if (suivant.length > LONGUEUR_MAX && garde.length >= 8) break;
      garde = suivant;
    }
    if (garde.length >= 6) {
      const mots = garde.split(" ");
      if (mots.length > 1 && MOTS_FINAUX.has(mots[mots.length - 1].toLowerCase())) mots.pop();
      texte = mots.join(" ");
    }
  }
  if (!texte) texte = base;
  if (champ.type === "montant") {
    const echappee = d.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    texte = texte
      .replace(new RegExp(String.raw`\(${echappee}\)`, "gi"), "")
      .replace(groupeDevise(), "")
      .replace(/\s+/g, " ")
      .trim();
    texte = `${texte} (${d})`;
  }
  return texte;
}

/** True when the key designates a telephone number ("telephone", "tel", "whatsapp"). */
export function estCleTelephone(cle: string): boolean {
  return /telephone|tel|whatsapp/i.test(cle);
}

export function placeholderChamp(champ: FieldDefinition, devise = "FCFA"): string {
  switch (champ.type) {
    case "montant":
      return "Ex. 25 000";
    case "entier":
      return "Ex. 1";
    case "decimal":
      return "Ex. 10,5";
  }
  if (estCleTelephone(champ.cle)) return `Ex. ${EXEMPLE_TELEPHONE}`;
  if (champ.type === "textarea") return "Précisions ou notes (facultatif)";
  return `Saisir ${labelCourt(champ, devise).toLowerCase()}`;
}

const PARENTHESES_MUETTES = new Set(["fcfa", "xaf", "xof", "cdf", "auto"]);

export function hintChamp(champ: FieldDefinition, devise = "FCFA"): string {
  const p = parenthese(champ);
  if (p && !PARENTHESES_MUETTES.has(p.toLowerCase())) return majusculeInitiale(p);
  switch (champ.type) {
    case "montant":
      return "Chiffres uniquement (espaces auto)";
    case "calcule":
      return "Calcul automatique en temps réel";
    case "select":
    case "statut":
      return "Choisir une option";
    case "textarea":
      return "Notes facultatives";
  }
  return `Renseigner : ${labelCourt(champ, devise).toLowerCase()}`;
}

const LARGES = new Set(["M", "W", "@", "#", "%"]);
const MAJUSCULES_ACCENTUEES = new Set([..."ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ"]);
const ETROITS = new Set([..."il1!.,;:'’|()[] "]);
const MOYENS = new Set([..."frtj-/"]);

/** Estimated width in em of a label (with " *" when required), rounded to 2 decimals. */
export function largeurEm(texte: string): number {
  let total = 0;
  for (const c of texte) {
    if (LARGES.has(c)) total += 0.92;
    else if ((c >= "A" && c <= "Z") || MAJUSCULES_ACCENTUEES.has(c)) total += 0.68;
    else if (c === "m" || c === "w") total += 0.78;
    else if (ETROITS.has(c)) total += 0.32;
    else if (MOYENS.has(c)) total += 0.42;
    else total += 0.56;
  }
  return Math.round(total * 100) / 100;
}

export function presentationChamp(champ: FieldDefinition, devise = "FCFA"): PresentationChamp {
  const label = labelCourt(champ, devise);
  const labelComplet = String(champ.libelle ?? "").trim();
  const hint = hintChamp(champ, devise);
  const largeurEmEstimee = largeurEm(champ.obligatoire ? `${label} *` : label);
  return {
    label,
    labelComplet,
    placeholder: placeholderChamp(champ, devise),
    hint,
    tooltip: `${labelComplet} — ${hint}`,
    largeurEmEstimee,
    compatibleDemiColonne: compatibleDemiColonne(champ, largeurEmEstimee),
  };
}

function compatibleDemiColonne(champ: FieldDefinition, largeur: number): boolean {
  if (largeur > 8.6 || champ.type === "textarea") return false;
  switch (champ.type) {
    case "date":
    case "montant":
    case "entier":
    case "decimal":
    case "calcule":
    case "statut":
      return true;
    case "select":
      return (champ.options ?? []).every((o) => o.length <= 20);
    case "texte":
      return champ.court === true;
  }
  return false;
}

// ---------------------------------------------------------------- width profiles

const MOTS_PLEINE_LARGEUR = ["observation", "observations", "commentaire", "commentaires", "remarque", "remarques", "notelong", "note_long", "noteslong", "notes_long", "descriptionlong", "description_long", "protocole", "programmedetail", "programme_detail", "consignes", "bibliographie"];
const CLES_COMPACTES = new Set(["age", "coefficient", "coef", "credit", "credits", "credit_ects", "credits_ects", "credit_valides", "credits_valides", "seuil", "seuil_alerte", "seuil_mini", "quantite", "quantite_stock", "qte", "effectif", "effectif_presents", "nouveaux_visiteurs", "taille_foyer", "duree", "duree_jours", "duree_minutes", "heures", "heures_prevues", "temps_compose", "note", "note_obtenue", "note_visee", "taux", "pourcent", "pourcentage", "rang", "etage", "places", "chambres", "pax", "score", "code_postal", "cp"]);
const MOTS_NON_COMPACTS = ["kilometr", "compteur", "annee", "surface", "superficie", "montant", "prix", "cout", "valeur", "budget", "solde", "reste", "verse", "attendu", "salaire", "loyer", "taxe"];
const PREFIXES_CODE = ["code", "ref", "reference", "numero", "num", "matricule"];
const MOTS_NOM = ["nom_complet", "nom_prenom", "client_nom", "patient_nom", "conducteur_nom", "nom_patient", "nom_client", "nom_fidele", "nom_organisme", "nom_structure", "signataire_nom", "chauffeur", "beneficiaire", "employe", "salarie", "fidele", "responsable", "prescripteur", "enseignant", "designation", "intitule", "libelle", "motif", "sujet", "theme", "objet", "formation", "matiere", "medicament", "article", "prestation", "evenement", "email", "courriel"];
const MOTS_LIEU = ["adresse", "rue", "avenue", "boulevard", "voie", "lieu", "emplacement", "etablissement", "universite", "centre", "organisme", "prestataire", "fournisseur", "grossiste", "bailleur", "compagnie", "hotel", "destination", "consulat", "departement", "ministere", "classe_therapeutique", "categorie", "rubrique", "poste", "volet", "bloc", "service", "guichet", "chapitre", "procedure", "itineraire", "trajet", "bien", "logement", "immeuble", "fonction", "signataire_fonction", "mutuelle", "entite"];
const MOTS_COURTS = ["ville", "commune", "localite", "quartier", "cellule", "pays", "zone", "telephone", "tel", "whatsapp", "date", "statut", "etat", "mode_", "sens", "type_", "session", "serie", "niveau", "salle", "amphi", "rayon", "creneau", "plaque", "immatriculation", "lot", "code", "ref", "reference", "numero", "num", "matricule", "civilite", "sexe", "genre", "pin", "identifiant", "kilometr", "surface", "superficie"];

const contientUn = (cle: string, mots: readonly string[]) => mots.some((m) => cle.includes(m));

/** The width profile of a field on wide screens (first rule that applies). */
export function profilChamp(champ: FieldDefinition): ProfilLargeur {
  const cle = champ.cle.toLowerCase();
  const libelle = String(champ.libelle ?? "");
  if (champ.type === "textarea" || contientUn(cle, MOTS_PLEINE_LARGEUR)) return "pleine_largeur";
  if (CLES_COMPACTES.has(cle) || /^(?:nb|nombre)_[a-z0-9_]+$/.test(cle) || /\bage\b/i.test(libelle)) return "compact";
  if ((champ.type === "entier" || champ.type === "decimal") && !contientUn(cle, MOTS_NON_COMPACTS)) return "compact";
  if (champ.type === "date" || champ.type === "montant" || champ.type === "calcule" || champ.type === "statut") return "modere";
  if (PREFIXES_CODE.some((p) => cle === p || cle.startsWith(`${p}_`))) return "modere";
  if (champ.type === "select") {
    const plusLongue = Math.max(0, ...(champ.options ?? []).map((o) => o.length));
    return plusLongue > 24 || contientUn(cle, MOTS_LIEU) ? "genereux" : "modere";
  }
  if (contientUn(cle, MOTS_NOM) || /\bnom complet\b/i.test(libelle)) return "etendu";
  if (contientUn(cle, MOTS_LIEU) || /\badresse\b/i.test(libelle)) return "genereux";
  if (contientUn(cle, MOTS_COURTS) || /\b(?:ville|commune|localite|telephone|téléphone)\b/i.test(libelle)) return "modere";
  if (champ.court) return "modere";
  return "genereux";
}

/** Fields grouped in rows by their weights, then balanced. Returns rows of field indices. */
export function lignesDePoids(poids: readonly number[]): number[][] {
  const lignes: number[][] = [];
  let courante: number[] = [];
  let somme = 0;
  const fermer = () => {
    if (courante.length) lignes.push(courante);
    courante = [];
    somme = 0;
  };
  poids.forEach((w, i) => {
    if (w >= 100) {
      fermer();
      lignes.push([i]);
      return;
    }
    if (courante.length && (somme + w > 100 || courante.length >= 4)) fermer();
    courante.push(i);
    somme += w;
  });
  fermer();

  let l = 1;
  while (l < lignes.length) {
    const ligne = lignes[l];
    const precedente = lignes[l - 1];
    if (ligne.length === 1 && poids[ligne[0]] <= 30 && poids[precedente[0]] < 100) {
      const sommePrec = precedente.reduce((s, i) => s + poids[i], 0);
      if (precedente.length < 4 && sommePrec + poids[ligne[0]] <= 115) {
        precedente.push(ligne[0]);
        lignes.splice(l, 1);
        continue;
      }
      if (precedente.length >= 2) ligne.unshift(precedente.pop() as number);
    }
    l += 1;
  }
  return lignes;
}

/** Percentages of one row from its weights. */
export function pourcentagesLigne(poids: readonly number[]): number[] {
  const n = poids.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const somme = poids.reduce((s, w) => s + w, 0);
  if (poids.every((w) => w === 0)) {
    const part = Math.floor(100 / n);
    return poids.map((_, i) => (i === 0 ? part + (100 - part * n) : part));
  }
  if (somme === 100) return [...poids];
  const parts = poids.map((w) => (w * 100) / somme);
  const valeurs = parts.map((p) => Math.max(10, Math.floor(p)));
  let total = valeurs.reduce((s, v) => s + v, 0);
  const positions = poids.map((_, i) => i);
  if (total < 100) {
    const ordre = positions.sort((a, b) => {
      const fa = parts[a] - Math.floor(parts[a]);
      const fb = parts[b] - Math.floor(parts[b]);
      return fb - fa || poids[b] - poids[a] || a - b;
    });
    for (let k = 0; total < 100; k += 1) {
      valeurs[ordre[k % n]] += 1;
      total += 1;
    }
  } else if (total > 100) {
    // The order is taken again on the current values before every attempt.
    for (let k = 0; k < 4 * n && total > 100; k += 1) {
      const i = positions.sort((a, b) => valeurs[b] - valeurs[a] || a - b)[0];
      if (valeurs[i] > 10) {
        valeurs[i] -= 1;
        total -= 1;
      }
    }
  }
  return valeurs;
}

/** Layout of every field on wide screens, in field order. */
export function dispositionChamps(champs: readonly FieldDefinition[]): DispositionChamp[] {
  const profils = champs.map(profilChamp);
  const poids = profils.map((p) => POIDS_PROFIL[p]);
  const resultat: DispositionChamp[] = profils.map((profil, i) => ({ profil, poidsBase: poids[i], pourcentage: 100, ligneIndex: 0 }));
  lignesDePoids(poids).forEach((ligne, ligneIndex) => {
    const pourcents = pourcentagesLigne(ligne.map((i) => poids[i]));
    ligne.forEach((i, k) => {
      resultat[i].pourcentage = pourcents[k];
      resultat[i].ligneIndex = ligneIndex;
    });
  });
  return resultat;
}

/** Phone columns from the half-column compatibility of each field, in field order. */
export function colonnesTelephone(compatibles: readonly boolean[]): ColonneTelephone[] {
  const colonnes: ColonneTelephone[] = compatibles.map(() => "full");
  let attente: number | null = null;
  compatibles.forEach((compatible, i) => {
    if (compatible) {
      if (attente === null) attente = i;
      else {
        colonnes[attente] = "half";
        colonnes[i] = "half";
        attente = null;
      }
    } else {
      attente = null;
    }
  });
  return colonnes;
}

export interface ChampPresente {
  champ: FieldDefinition;
  presentation: PresentationChamp;
  disposition: DispositionChamp;
  colonne: ColonneTelephone;
}

/** Everything the form needs to place and label the fields of a module. */
export function presenterChamps(champs: readonly FieldDefinition[], devise = "FCFA"): ChampPresente[] {
  const presentations = champs.map((c) => presentationChamp(c, devise));
  const dispositions = dispositionChamps(champs);
  const colonnes = colonnesTelephone(presentations.map((p) => p.compatibleDemiColonne));
  return champs.map((champ, i) => ({ champ, presentation: presentations[i], disposition: dispositions[i], colonne: colonnes[i] }));
}
