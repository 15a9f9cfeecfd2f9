// The checks of the lock screen, in their order, and the account list it offers.
import { texteErreur } from "../../socle/commun/erreurs";
import type { Account } from "../../socle/donnees/db";

export type ResultatConnexion = { ok: true; compte: Account } | { ok: false; erreur: string; viderPin: boolean };

export const ETAT_PIN_VIDE = "Saisissez vos 6 chiffres";
export const ETAT_PIN_COMPLET = "PIN complet — prêt à déverrouiller";
export const ETAT_VERIFICATION = "Vérification sécurisée…";

export function etatPin(pin: string, occupe: boolean): string {
  if (occupe) return ETAT_VERIFICATION;
  if (pin.length === 0) return ETAT_PIN_VIDE;
  if (pin.length >= 6) return ETAT_PIN_COMPLET;
  return `${pin.length} / 6 chiffres saisis`;
}

/**
 * The active accounts, and the identifier the account control starts with: the account named by
 * `prefereId` (the current one, behind the lock) when it is active, else the first active one,
 * else the first one.
 */
export function choixComptes(comptes: readonly Account[], prefereId?: string | null): { actifs: Account[]; initial: string } {
  const actifs = comptes.filter((c) => c.actif === true);
  const prefere = prefereId ? actifs.find((c) => c.id === prefereId) : undefined;
  return { actifs, initial: prefere?.identifiant ?? actifs[0]?.identifiant ?? comptes[0]?.identifiant ?? "" };
}

/**
 * Checks an identifier and a PIN against the stored accounts. `hacher` computes the secret hash
 * of the PIN with the account's salt; it runs only once the account is known to be active.
 */
export async function verifierConnexion(
  identifiant: string,
  pin: string,
  comptes: readonly Account[],
  hacher: (pin: string, selHex: string) => Promise<string>,
): Promise<ResultatConnexion> {
  const id = identifiant.trim().toLowerCase();
  if (id === "") return { ok: false, erreur: "Sélectionnez ou saisissez votre identifiant.", viderPin: false };
  if (!/^\d{6}$/.test(pin)) return { ok: false, erreur: "Saisissez votre code PIN personnel à 6 chiffres.", viderPin: false };
  const compte = comptes.find((c) => String(c.identifiant ?? "").toLowerCase() === id);
  if (!compte) return { ok: false, erreur: "Identifiant introuvable sur cet appareil.", viderPin: false };
  if (compte.actif !== true) return { ok: false, erreur: "Ce compte a été révoqué par le Propriétaire.", viderPin: false };
  let empreinte: string;
  try {
    empreinte = await hacher(pin, compte.sel_hex);
  } catch (e) {
    // A stored salt that cannot be read, or no cryptography at all: say so rather than blame the PIN.
    const raison = texteErreur(e);
    return { ok: false, erreur: `Vérification du code PIN impossible : ${raison}`, viderPin: true };
  }
  if (empreinte !== compte.pin_hash_hex) {
    return { ok: false, erreur: "Code PIN incorrect. Veuillez réessayer.", viderPin: true };
  }
  return { ok: true, compte };
}
