// First-start wizard: its fields, the draft kept between attempts (never the PIN), the checks on
// submit and the organisation identity it produces.
import { PAYS, paysParCode, type Structure } from "../../socle/registres/structure";
import { CLE_BROUILLON_ASSISTANT, ecrireCle, lireCle, retirerCle } from "../../socle/commun/stockage";

export interface ChampsAssistant {
  etape: 1 | 2;
  identifiant: string;
  pin: string;
  paysCode: string;
  nomOrganisme: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export function champsInitiaux(): ChampsAssistant {
  return {
    etape: 1,
    identifiant: "proprietaire",
    pin: "",
    paysCode: "CG",
    nomOrganisme: "",
    villeSignature: "Brazzaville",
    signataireNom: "",
    signataireFonction: "Le Directeur",
  };
}

const CLES_TEXTE = ["identifiant", "nomOrganisme", "paysCode", "villeSignature", "signataireNom", "signataireFonction"] as const;

/** Initial values with a readable draft laid over them; the PIN always starts empty. */
export function reprendreBrouillon(texte: string | null): ChampsAssistant {
  const champs = champsInitiaux();
  if (!texte) return champs;
  let brut: unknown;
  try {
    brut = JSON.parse(texte);
  } catch {
    return champs;
  }
  if (!brut || typeof brut !== "object" || Array.isArray(brut)) return champs;
  const b = brut as Record<string, unknown>;
  if (typeof b.etape === "number") champs.etape = b.etape === 2 ? 2 : 1;
  for (const cle of CLES_TEXTE) if (typeof b[cle] === "string") champs[cle] = b[cle] as string;
  // A code outside the country table would show one country in the list and store another.
  champs.paysCode = paysParCode(champs.paysCode).code;
  return champs;
}

/** The draft as stored: the step and the texts, without the PIN. */
export function brouillon(c: ChampsAssistant): string {
  return JSON.stringify({
    etape: c.etape,
    identifiant: c.identifiant,
    nomOrganisme: c.nomOrganisme,
    paysCode: c.paysCode,
    villeSignature: c.villeSignature,
    signataireNom: c.signataireNom,
    signataireFonction: c.signataireFonction,
  });
}

export function chargerBrouillon(): ChampsAssistant {
  return reprendreBrouillon(lireCle("local", CLE_BROUILLON_ASSISTANT));
}
export function enregistrerBrouillon(c: ChampsAssistant): void {
  ecrireCle("local", CLE_BROUILLON_ASSISTANT, brouillon(c));
}
export function effacerBrouillon(): void {
  retirerCle("local", CLE_BROUILLON_ASSISTANT);
}

export function erreurAssistant(c: ChampsAssistant): string | null {
  if (c.identifiant.trim() === "") return "L'identifiant Propriétaire est obligatoire.";
  if (!/^\d{6}$/.test(c.pin)) return "Le code PIN doit comporter exactement 6 chiffres.";
  return null;
}

export function structureAssistant(c: ChampsAssistant): Structure {
  const pays = paysParCode(c.paysCode);
  return {
    nomOrganisme: c.nomOrganisme.trim() || "Mon Entreprise",
    niveaux: [],
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: `${pays.nom}\nDevise : ${pays.deviseAffichee} (${pays.devise})`,
    villeSignature: c.villeSignature.trim() || "Brazzaville",
    signataireTitre: "",
    signataireNom: c.signataireNom.trim(),
    signataireFonction: c.signataireFonction.trim() || "Le Responsable",
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

/** "Cameroun (+237 — FCFA)". */
export function libellePays(code: string): string {
  const p = paysParCode(code);
  return `${p.nom} (${p.indicatif} — ${p.deviseAffichee})`;
}

export { PAYS };
