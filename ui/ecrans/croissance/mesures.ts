// The baby's measurements from the growth module placed on the WHO standards: age, z-score, the
// texts of the table, and the status that the z-scores suggest.

import type { Valeurs } from "../../socle/registres/catalogue-types";
import { lireNombre } from "../../socle/commun/formats";
import { INDICATEURS, ageEnMois, joursDepuisNaissance, numeroJour, zScore, type Indicateur, type TablesOms } from "./oms";
import type { ProfilBebe } from "./profil";

export interface DescriptionIndicateur {
  /** Field of the growth module. */
  cle: string;
  /** Button that shows the curve. */
  bouton: string;
  /** Name in sentences and column headers. */
  nom: string;
  titre: string;
  unite: string;
}

export const DESCRIPTIONS: Readonly<Record<Indicateur, DescriptionIndicateur>> = {
  poids: { cle: "poids_kg", bouton: "Poids", nom: "poids", titre: "Poids pour l'âge", unite: "kg" },
  taille: { cle: "taille_cm", bouton: "Taille", nom: "taille", titre: "Taille pour l'âge", unite: "cm" },
  perimetre: { cle: "perimetre_cranien_cm", bouton: "Tour de tête", nom: "tour de tête", titre: "Tour de tête pour l'âge", unite: "cm" },
};

/** One measurement placed on a curve. */
export interface PointMesure {
  id: string;
  code: string;
  date: string;
  jours: number;
  ageMois: number;
  valeur: number;
  z: number;
}

export type PointsParIndicateur = Record<Indicateur, PointMesure[]>;

export interface MesuresBebe {
  points: PointsParIndicateur;
  /** Values that cannot be placed: dated before birth, after 24 months, or with an unreadable date. */
  horsPlage: number;
}

/** A typed value of a measurement field: a positive number, else null (empty, zero, text). */
export function valeurMesure(v: unknown): number | null {
  const n = lireNombre(v);
  return n > 0 ? n : null;
}

/**
 * The measurements of the growth records on the three curves, oldest first. Training records are
 * left out; a record counts once per indicator that it holds a positive value for.
 */
export function mesuresDuBebe(enregistrements: readonly Valeurs[], profil: ProfilBebe, tables: TablesOms): MesuresBebe {
  const points: PointsParIndicateur = { poids: [], taille: [], perimetre: [] };
  let horsPlage = 0;
  const naissance = numeroJour(profil.naissance);
  for (const e of enregistrements) {
    if (e.est_formation === true) continue;
    const date = numeroJour(e.date_mesure);
    const jours = naissance === null || date === null ? null : date - naissance;
    for (const indicateur of INDICATEURS) {
      const valeur = valeurMesure(e[DESCRIPTIONS[indicateur].cle]);
      if (valeur === null) continue;
      const z = jours === null ? null : zScore(tables, indicateur, profil.sexe, jours, valeur);
      if (jours === null || z === null) {
        horsPlage++;
        continue;
      }
      points[indicateur].push({
        id: String(e.id ?? ""),
        code: String(e.code_mesure ?? ""),
        date: String(e.date_mesure),
        jours,
        ageMois: ageEnMois(jours),
        valeur,
        z,
      });
    }
  }
  for (const i of INDICATEURS) points[i].sort((a, b) => a.jours - b.jours || a.code.localeCompare(b.code));
  return { points, horsPlage };
}

// ---------------------------------------------------------------- texts

const MOINS = "\u2212";

/** A number with a decimal comma and "−" for negatives; a value that rounds to zero has no sign. */
export function formaterDecimal(n: number, decimales: number): string {
  const texte = Math.abs(n).toFixed(decimales).replace(".", ",");
  const nul = Number(Math.abs(n).toFixed(decimales)) === 0;
  return n < 0 && !nul ? `${MOINS}${texte}` : texte;
}

/** A z-score with one decimal: "−1,2", "0,0", "2,4". */
export function formaterZ(z: number): string {
  return formaterDecimal(z, 1);
}

/** Age in months (days ÷ 30.4375) with one decimal. */
export function formaterAgeMois(jours: number): string {
  return formaterDecimal(ageEnMois(jours), 1);
}

/** A measurement as typed, up to two decimals, with a decimal comma: "3,3", "67,5", "50". */
export function formaterValeur(valeur: number): string {
  return String(Math.round(valeur * 100) / 100).replace(".", ",");
}

// ---------------------------------------------------------------- status suggested by the z-scores

export type StatutSuggere = "Courbe normale OMS" | "À surveiller (poids)" | "Avis pédiatre conseillé";

export interface Indication {
  statut: StatutSuggere;
  /** The z-score that decided the status (for "Courbe normale OMS", the one furthest from the median). */
  decisif: { indicateur: Indicateur; z: number };
  zScores: Partial<Record<Indicateur, number>>;
}

function plusEloigne(zs: ReadonlyArray<[Indicateur, number]>): [Indicateur, number] {
  return zs.reduce((a, b) => (Math.abs(b[1]) > Math.abs(a[1]) ? b : a));
}

/**
 * The first rule that applies: any |z| > 3 → "Avis pédiatre conseillé"; weight z < −2 → "À surveiller
 * (poids)"; any other |z| > 2 → "Avis pédiatre conseillé"; otherwise "Courbe normale OMS". Null
 * without any z-score.
 */
export function indicationStatut(zScores: Partial<Record<Indicateur, number | null>>): Indication | null {
  const zs = INDICATEURS.flatMap((i): Array<[Indicateur, number]> => {
    const z = zScores[i];
    return typeof z === "number" && Number.isFinite(z) ? [[i, z]] : [];
  });
  if (zs.length === 0) return null;
  const propres = Object.fromEntries(zs) as Partial<Record<Indicateur, number>>;
  const resultat = (statut: StatutSuggere, [indicateur, z]: [Indicateur, number]): Indication => ({ statut, decisif: { indicateur, z }, zScores: propres });

  const extremes = zs.filter(([, z]) => Math.abs(z) > 3);
  if (extremes.length) return resultat("Avis pédiatre conseillé", plusEloigne(extremes));
  const poids = zs.find(([i]) => i === "poids");
  if (poids && poids[1] < -2) return resultat("À surveiller (poids)", poids);
  const autres = zs.filter(([, z]) => Math.abs(z) > 2);
  if (autres.length) return resultat("Avis pédiatre conseillé", plusEloigne(autres));
  return resultat("Courbe normale OMS", plusEloigne(zs));
}

/** The z-scores of the values typed in a growth form, or why there are none. */
export type ZScoresFormulaire =
  | { etat: "vide" }
  | { etat: "sans-profil" }
  | { etat: "date-invalide" }
  | { etat: "hors-plage" }
  | { etat: "ok"; zScores: Partial<Record<Indicateur, number>> };

export function zScoresFormulaire(valeurs: Valeurs, profil: ProfilBebe | null, tables: TablesOms): ZScoresFormulaire {
  const saisies = INDICATEURS.flatMap((i): Array<[Indicateur, number]> => {
    const v = valeurMesure(valeurs[DESCRIPTIONS[i].cle]);
    return v === null ? [] : [[i, v]];
  });
  if (saisies.length === 0) return { etat: "vide" };
  if (!profil) return { etat: "sans-profil" };
  const jours = joursDepuisNaissance(profil.naissance, valeurs.date_mesure);
  if (jours === null) return { etat: "date-invalide" };
  const zScores: Partial<Record<Indicateur, number>> = {};
  for (const [i, v] of saisies) {
    const z = zScore(tables, i, profil.sexe, jours, v);
    if (z !== null) zScores[i] = z;
  }
  return Object.keys(zScores).length ? { etat: "ok", zScores } : { etat: "hors-plage" };
}
