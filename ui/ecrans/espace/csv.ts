// CSV files of a module list: the text written for spreadsheets (UTF-8 with BOM, ";" and CRLF)
// and the reading of a chosen file back into new record values.

import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { appliquerCalculs } from "../../socle/registres/catalogue-regles";

export const MESSAGE_CSV_VIDE = "Le fichier CSV ne contient aucune donnée à importer.";
export const MESSAGE_CSV_ILLISIBLE = "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";
export const TYPE_MEDIA_CSV = "text/csv;charset=utf-8";

const BOM = "\uFEFF";

/**
 * A text that a spreadsheet would read as a formula starts with one of "=", "+", "-", "@", a tab or
 * a carriage return. Such a text is written behind one "'" (the spreadsheets' mark for "this is
 * text"), and so is a text that already starts with "'" before one of them, so that the import can
 * take exactly one "'" away and give back the text as it was.
 */
const DEBUT_FORMULE = /^'*[=+\-@\t\r]/;
const DEBUT_NEUTRALISE = /^'+[=+\-@\t\r]/;

/** One value as written in a cell: numbers plain with a point, missing values empty, formula-like texts behind a "'". */
export function texteCellule(valeur: unknown): string {
  if (valeur === null || valeur === undefined) return "";
  if (typeof valeur === "number") return Number.isFinite(valeur) ? String(valeur) : "";
  const texte = String(valeur);
  return DEBUT_FORMULE.test(texte) ? `'${texte}` : texte;
}

/** An imported cell with the "'" that the export put in front of a formula-like text taken away. */
export function celluleImportee(texte: string): string {
  return DEBUT_NEUTRALISE.test(texte) ? texte.slice(1) : texte;
}

/** Encloses a value in double quotes when it holds ";", a double quote, CR or LF. */
export function echapperCellule(texte: string): string {
  return /[;"\r\n]/.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

/** The whole file text: BOM, header of full labels, one line per record, CRLF between lines. */
export function construireCsv(module: ModuleDefinition, enregistrements: readonly Valeurs[]): string {
  const lignes = [module.champs.map((c) => echapperCellule(c.libelle)).join(";")];
  for (const e of enregistrements) {
    lignes.push(module.champs.map((c) => echapperCellule(texteCellule(e[c.cle]))).join(";"));
  }
  return BOM + lignes.join("\r\n");
}

/** "{moduleId}-{JJ}-{MM}-{AAAA}.csv" with the local date of `jour`. */
export function nomFichierCsv(moduleId: string, jour: Date): string {
  const jj = String(jour.getDate()).padStart(2, "0");
  const mm = String(jour.getMonth() + 1).padStart(2, "0");
  return `${moduleId}-${jj}-${mm}-${jour.getFullYear()}.csv`;
}

/** Splits a CSV text into lines of trimmed values (quotes, doubled quotes, quoted separators and line breaks). */
export function analyserCsv(texte: string): string[][] {
  return decouperCsv(texte).lignes;
}

/** The lines, and whether the text ended outside a quoted part (a text cut inside one is damaged). */
function decouperCsv(texte: string): { lignes: string[][]; complet: boolean } {
  const t = texte.startsWith(BOM) ? texte.slice(1) : texte;
  const finPremiere = t.indexOf("\n");
  const premiere = finPremiere < 0 ? t : t.slice(0, finPremiere);
  const separateur = premiere.includes(";") ? ";" : ",";

  const lignes: string[][] = [];
  let ligne: string[] = [];
  let valeur = "";
  let guillemets = false;
  let vide = true; // the line so far holds only spaces and no quoted part
  const finirValeur = () => {
    ligne.push(valeur.trim());
    valeur = "";
  };
  const finirLigne = () => {
    finirValeur();
    if (!vide) lignes.push(ligne);
    ligne = [];
    vide = true;
  };
  for (let i = 0; i < t.length; i += 1) {
    const c = t[i];
    if (guillemets) {
      if (c === '"') {
        if (t[i + 1] === '"') {
          valeur += '"';
          i += 1;
        } else guillemets = false;
      } else valeur += c;
      continue;
    }
    if (c === '"') {
      guillemets = true;
      vide = false;
    } else if (c === separateur) {
      finirValeur();
      vide = false;
    } else if (c === "\n") {
      finirLigne();
    } else if (c === "\r" && t[i + 1] === "\n") {
      finirLigne();
      i += 1;
    } else {
      valeur += c;
      if (c.trim() !== "") vide = false;
    }
  }
  const complet = !guillemets;
  if (valeur !== "" || ligne.length > 0 || !vide) finirLigne();
  return { lignes, complet };
}

/** The number of an imported cell: white space removed, first "," read as ".", 0 when not a number. */
export function nombreImporte(texte: string): number {
  const n = Number(texte.replace(/\s/g, "").replace(",", "."));
  return Number.isFinite(n) ? n : 0;
}

export type ResultatAnalyseImport = { ok: true; enregistrements: Valeurs[] } | { ok: false; message: string };

/**
 * The values of the records that a CSV text creates: header mapped by key or label (the later
 * column wins), the export's "'" before formula-like texts taken away, numbers cleaned, computed
 * values recomputed and empty `auto` fields proposed. A text cut inside a quoted part is refused.
 */
export function enregistrementsDepuisCsv(module: ModuleDefinition, texte: string): ResultatAnalyseImport {
  const { lignes, complet } = decouperCsv(texte);
  // A quoted part never closed swallows the rest of the file into one value: the file is damaged.
  if (!complet) return { ok: false, message: MESSAGE_CSV_ILLISIBLE };
  if (lignes.length < 2) return { ok: false, message: MESSAGE_CSV_VIDE };
  const colonnes = lignes[0].map((entete) => {
    const e = entete.toLowerCase();
    return module.champs.find((c) => c.cle.toLowerCase() === e) ?? module.champs.find((c) => c.libelle.toLowerCase() === e);
  });
  const enregistrements: Valeurs[] = [];
  for (const ligne of lignes.slice(1)) {
    const valeurs: Valeurs = { est_exemple: false };
    colonnes.forEach((champ, i) => {
      if (!champ || i >= ligne.length) return;
      const cellule = celluleImportee(ligne[i]);
      valeurs[champ.cle] =
        champ.type === "entier" || champ.type === "decimal" || champ.type === "montant" ? nombreImporte(cellule) : cellule;
    });
    const complet = appliquerCalculs(module, valeurs);
    for (const champ of module.champs) {
      if (champ.type === "calcule" || !champ.auto) continue;
      const v = complet[champ.cle];
      if (v === undefined || v === null || v === "") complet[champ.cle] = champ.auto();
    }
    enregistrements.push(complet);
  }
  return { ok: true, enregistrements };
}
