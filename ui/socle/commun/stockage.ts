// Browser storage that never throws: a missing or failing storage reads as "nothing stored" and
// writes are skipped silently, so that the interface keeps working with its defaults.

type Zone = "local" | "session";

function zone(z: Zone): Storage | null {
  try {
    const s = z === "local" ? globalThis.localStorage : globalThis.sessionStorage;
    return s ?? null;
  } catch {
    return null;
  }
}

export function lireCle(z: Zone, cle: string): string | null {
  try {
    return zone(z)?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

export function ecrireCle(z: Zone, cle: string, valeur: string): void {
  try {
    zone(z)?.setItem(cle, valeur);
  } catch {
    /* storage full or refused: the value simply is not kept */
  }
}

export function retirerCle(z: Zone, cle: string): void {
  try {
    zone(z)?.removeItem(cle);
  } catch {
    /* nothing to do */
  }
}

export const CLE_SESSION_UID = "kalixo-session-uid";
/** Local storage: `id` of the account that last unlocked this PC, preselected by the lock screen at a cold start. */
export const CLE_DERNIER_COMPTE = "kalixo-dernier-compte";
export const CLE_JETON_WIFI = "kalixo-wifi-secondary-token";
export const CLE_THEME = "kalixo-theme";
export const CLE_FORM_AFFICHAGE = "kalixo-form-affichage";
export const CLE_FORM_AFFICHAGE_TELEPHONE = "kalixo-form-affichage-android";
export const CLE_BROUILLON_ASSISTANT = "kalixo-assistant-draft-v1";
