// Settings screen logic: the identity form and its country choice, the image rows, the orientation
// and display texts, and the identity save (stored, journaled MAJ_PARAMETRES).

import { enregistrerStructure } from "../../socle/donnees/db";
import { PAYS, paysParCode, type Pays, type Structure } from "../../socle/registres/structure";
import { LIBELLE_COURT, type Orientation } from "../../documents/modele/orientation";

export const MESSAGE_IDENTITE = "Identité et préférences documentaires enregistrées.";
export const MESSAGE_VISUEL = "Visuel importé et activé pour vos documents A4.";
export const MESSAGE_MANUSCRIT = "Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.";
export const MESSAGE_ORIENTATIONS_RETABLIES =
  "Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).";
export const MESSAGE_NOM_OBLIGATOIRE = "Le nom de l'entreprise est obligatoire.";

export { PAYS };

/** "Cameroun (+237 — FCFA)". */
export function libellePays(p: Pays): string {
  return `${p.nom} (${p.indicatif} — ${p.deviseAffichee})`;
}

/** Right header notes for a country: its name, a line break, "Devise : FCFA (XAF)". */
export function mentionsPays(p: Pays): string {
  return `${p.nom}\nDevise : ${p.deviseAffichee} (${p.devise})`;
}

/** What the identity form edits; nothing of it is stored before "Enregistrer l'identité". */
export interface ChampsIdentite {
  nomOrganisme: string;
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireFonction: string;
  signataireNom: string;
}

export function champsDepuisStructure(s: Structure): ChampsIdentite {
  return {
    nomOrganisme: s.nomOrganisme,
    paysCode: s.paysCode,
    devise: s.devise,
    mentionsDroite: s.mentionsDroite,
    villeSignature: s.villeSignature,
    signataireFonction: s.signataireFonction,
    signataireNom: s.signataireNom,
  };
}

/** Choosing a country sets its code, the displayed currency and the header notes at once. */
export function choisirPays(champs: ChampsIdentite, code: string): ChampsIdentite {
  const p = paysParCode(code);
  return { ...champs, paysCode: p.code, devise: p.deviseAffichee, mentionsDroite: mentionsPays(p) };
}

export function erreurIdentite(champs: ChampsIdentite): string | null {
  return champs.nomOrganisme.trim() === "" ? MESSAGE_NOM_OBLIGATOIRE : null;
}

/** The identity to store: the form's texts (one-line fields trimmed) over the identity in use (images and flags). */
export function structureDepuisChamps(actuelle: Structure, champs: ChampsIdentite): Structure {
  return {
    ...actuelle,
    nomOrganisme: champs.nomOrganisme.trim(),
    paysCode: champs.paysCode,
    devise: champs.devise,
    mentionsDroite: champs.mentionsDroite,
    villeSignature: champs.villeSignature.trim(),
    signataireFonction: champs.signataireFonction.trim(),
    signataireNom: champs.signataireNom.trim(),
  };
}

export type CleImage = "logoDataUrl" | "signatureDataUrl" | "cachetDataUrl";
export type DrapeauImage = "afficherLogo" | "apposerSignature" | "apposerCachet";

export interface Visuel {
  cle: CleImage;
  drapeau: DrapeauImage;
  bouton: string;
  caseACocher: string;
  apercu: string;
}

export const VISUELS: readonly Visuel[] = [
  { cle: "logoDataUrl", drapeau: "afficherLogo", bouton: "Importer mon logo", caseACocher: "Afficher mon logo sur les PDF", apercu: "Logo importé" },
  { cle: "signatureDataUrl", drapeau: "apposerSignature", bouton: "Importer ma signature", caseACocher: "Apposer ma signature", apercu: "Signature importée" },
  { cle: "cachetDataUrl", drapeau: "apposerCachet", bouton: "Importer mon cachet", caseACocher: "Apposer mon cachet", apercu: "Cachet importé" },
];

/** An imported image is stored and switched on at once. */
export function avecImage(s: Structure, v: Visuel, dataUrl: string): Structure {
  return { ...s, [v.cle]: dataUrl, [v.drapeau]: true };
}

export function avecDrapeau(s: Structure, drapeau: DrapeauImage, valeur: boolean): Structure {
  return { ...s, [drapeau]: valeur };
}

/** Signature and stamp switched off; the stored images stay. */
export function retourManuscrit(s: Structure): Structure {
  return { ...s, apposerSignature: false, apposerCachet: false };
}

/** Stores the identity and journals MAJ_PARAMETRES; the author is the signed-in identifier. */
export function enregistrerIdentite(s: Structure, utilisateur: string): Promise<void> {
  return enregistrerStructure(s, utilisateur || "proprietaire");
}

// ---------------------------------------------------------------- document orientation

export type TypeOrientation = "fiche" | "liste" | "vierge";

export interface SelecteurOrientation {
  type: TypeOrientation;
  titre: string;
  message: (libelle: string) => string;
}

export const SELECTEURS_ORIENTATION: readonly SelecteurOrientation[] = [
  { type: "fiche", titre: "Fiches individuelles", message: (l) => `Orientation des fiches individuelles enregistrée : ${l}.` },
  { type: "liste", titre: "États récapitulatifs & tableaux", message: (l) => `Orientation des états récapitulatifs enregistrée : ${l}.` },
  { type: "vierge", titre: "Fiches vierges terrain (PDF)", message: (l) => `Orientation des fiches vierges enregistrée : ${l}.` },
];

export function libelleOrientation(o: Orientation): string {
  return o === "landscape" ? LIBELLE_COURT.landscape : LIBELLE_COURT.portrait;
}

// ---------------------------------------------------------------- form display

export function uniteAffichage(telephone: boolean): string {
  return telephone ? "dp" : "px";
}

export function libelleHauteur(n: number, telephone: boolean): string {
  return `Hauteur (${n} ${uniteAffichage(telephone)})`;
}

export function libelleEcart(n: number, telephone: boolean): string {
  return `Écart libellé (${n} ${uniteAffichage(telephone)})`;
}

export function texteExemple(telephone: boolean): string {
  return telephone ? "Saisie 40 dp / 2 dp — compacte et confortable" : "Saisie confortable 16 px — hauteur et espacement appliqués";
}

export function libelleRetablirAffichage(telephone: boolean): string {
  return telephone ? "Rétablir par défaut (40 dp / 2 dp)" : "Rétablir les valeurs par défaut";
}
