// Opening an address outside the application: through the host's command on the owner's PC,
// otherwise in a new browser window without opener or referrer.
import { texteErreur } from "./erreurs";
import { hotePresent, invoke } from "./hote";

/** Result of a sharing or opening operation, shown by the calling screen. */
export interface ResultatOperation {
  ok: boolean;
  message: string;
}

/** Opens an address outside the application; rejects with the reason when that is impossible. */
export async function ouvrirHorsApplication(url: string): Promise<void> {
  if (hotePresent()) {
    await invoke("ouvrir_url_externe", { url });
    return;
  }
  if (typeof window === "undefined" || typeof window.open !== "function") {
    throw new Error("ce navigateur ne peut pas ouvrir de nouvelle fenêtre.");
  }
  // With "noopener" the browser answers null even when the window opened: there is nothing to check.
  window.open(url, "_blank", "noopener,noreferrer");
}

/** Opens one of the allowed external addresses (WhatsApp, the maker's shop or site). */
export async function ouvrirAdresseExterne(url: string): Promise<ResultatOperation> {
  try {
    await ouvrirHorsApplication(url);
    return { ok: true, message: "" };
  } catch (e) {
    return { ok: false, message: `Ouverture de l'adresse impossible : ${texteErreur(e)}` };
  }
}
