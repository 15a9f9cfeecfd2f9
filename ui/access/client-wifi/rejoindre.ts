// The checks and calls of the join page, in their order: the invitation tab, then the sign-in
// tab with its first-access personalisation. The PIN and passwords are hashed here and only the
// hashes leave the browser.

import { CLE_JETON_WIFI, ecrireCle } from "../../socle/commun/stockage";
import { connecter, lireSel, rejoindre, type Chargeur, type ReponseConnexion } from "./api";

/** What the sign-in tab knows about the account. */
export interface EtatConnexion {
  identifiant: string;
  /** Full name from the invitation, or the identifier. */
  nomAffiche: string;
  /** Salt of the account, once fetched. */
  sel: string | null;
  aMotDePasse: boolean;
  premierAcces: boolean;
  /** The code validated in the invitation tab, else empty. */
  code: string;
}

/** The sign-in tab reached directly: no code, no salt, a password assumed. */
export function connexionDirecte(identifiant = ""): EtatConnexion {
  return { identifiant, nomAffiche: "", sel: null, aMotDePasse: true, premierAcces: false, code: "" };
}

export type ResultatCode = { ok: false; erreur: string } | { ok: true; etat: EtatConnexion; information: string };

/** The invitation tab's submit. */
export async function validerCode(charger: Chargeur, saisie: string, deviceLabel: string): Promise<ResultatCode> {
  const code = saisie.trim();
  if (!/^\d{6}$/.test(code)) return { ok: false, erreur: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire." };
  const r = await rejoindre(charger, code, deviceLabel);
  if (!r.ok) return r;
  const nom = r.nom_complet || r.identifiant;
  return {
    ok: true,
    etat: { identifiant: r.identifiant, nomAffiche: nom, sel: r.sel_hex, aMotDePasse: r.a_mot_de_passe, premierAcces: r.premier_acces, code },
    information: r.premier_acces
      ? `Invitation validée pour ${nom}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
      : `Invitation validée pour ${nom}. Saisissez vos identifiants.`,
  };
}

export interface SaisieConnexion {
  identifiant: string;
  motDePasse: string;
  pin: string;
  nouveauMotDePasse: string;
  confirmationMotDePasse: string;
  nouveauPin: string;
  confirmationPin: string;
}

export interface OutilsConnexion {
  charger: Chargeur;
  deviceLabel: string;
  /** Secret hash of a PIN or password with a hex salt. */
  hacher: (secret: string, selHex: string) => Promise<string>;
  /** A new 16-byte salt as hex. */
  nouveauSel: () => string;
}

export type ResultatConnexionWifi =
  /** Refused before or by the server; `etat` may have learnt the salt meanwhile. */
  | { type: "erreur"; erreur: string; etat: EtatConnexion }
  | { type: "connecte"; reponse: ReponseConnexion; etat: EtatConnexion };

/** The sign-in tab's submit, steps in order. */
export async function soumettreConnexion(etatDepart: EtatConnexion, s: SaisieConnexion, o: OutilsConnexion): Promise<ResultatConnexionWifi> {
  let etat = etatDepart;
  const refus = (erreur: string): ResultatConnexionWifi => ({ type: "erreur", erreur, etat });
  const identifiant = s.identifiant.trim().toLowerCase();
  if (identifiant === "") return refus("Saisissez votre identifiant collaborateur.");
  if (!/^\d{6}$/.test(s.pin)) return refus("Saisissez votre code PIN à 6 chiffres.");

  if (etat.sel === null) {
    const sel = await lireSel(o.charger, identifiant);
    if (!sel.ok) return refus(sel.erreur);
    etat = { ...etat, sel: sel.sel_hex, aMotDePasse: sel.a_mot_de_passe, premierAcces: sel.premier_acces };
    if (etat.premierAcces && (s.nouveauMotDePasse === "" || s.nouveauPin === "")) {
      return refus("Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.");
    }
  }
  if (etat.aMotDePasse && s.motDePasse === "") return refus("Saisissez votre mot de passe.");
  if (etat.premierAcces) {
    if (s.nouveauMotDePasse.length < 6) return refus("Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.");
    if (s.confirmationMotDePasse !== s.nouveauMotDePasse) return refus("La confirmation du nouveau mot de passe ne correspond pas.");
    if (etat.aMotDePasse && s.nouveauMotDePasse === s.motDePasse) return refus("Choisissez un mot de passe différent du mot de passe initial.");
    if (!/^\d{6}$/.test(s.nouveauPin)) return refus("Votre nouveau PIN personnel doit comporter exactement 6 chiffres.");
    if (s.confirmationPin !== s.nouveauPin) return refus("La confirmation du nouveau PIN ne correspond pas.");
    if (s.nouveauPin === s.pin) return refus("Choisissez un PIN personnel différent du PIN initial.");
  }

  const sel = etat.sel ?? "";
  const nouveauSel = etat.premierAcces ? o.nouveauSel() : "";
  let empreintes: string[];
  try {
    empreintes = await Promise.all([
      o.hacher(s.pin, sel),
      etat.aMotDePasse ? o.hacher(s.motDePasse, sel) : Promise.resolve(""),
      nouveauSel ? o.hacher(s.nouveauPin, nouveauSel) : Promise.resolve(""),
      nouveauSel ? o.hacher(s.nouveauMotDePasse, nouveauSel) : Promise.resolve(""),
    ]);
  } catch (e) {
    // A salt from the server that cannot be read, or no cryptography in this browser.
    return refus(`Vérification impossible : ${e instanceof Error ? e.message : String(e)}`);
  }
  const [pinHash, mdpHash, nouveauPinHash, nouveauMdpHash] = empreintes;
  const r = await connecter(o.charger, {
    identifiant,
    pin_hash_hex: pinHash,
    mot_de_passe_hash_hex: mdpHash,
    code_invite: etat.code,
    nouveau_sel_hex: nouveauSel,
    nouveau_pin_hash_hex: nouveauPinHash,
    nouveau_mdp_hash_hex: nouveauMdpHash,
    device_label: o.deviceLabel,
  });
  if (!r.ok) return refus(r.erreur);
  ecrireCle("session", CLE_JETON_WIFI, r.token);
  return { type: "connecte", reponse: { token: r.token, compte: r.compte, structure: r.structure }, etat };
}
