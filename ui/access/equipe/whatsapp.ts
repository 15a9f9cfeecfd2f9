// Opening WhatsApp's click-to-chat address with a prepared text: through the host on the
// owner's PC (it only opens allowed addresses), in a new window elsewhere.
import type { InvokeHote } from "./serveur";

export const MESSAGE_WHATSAPP_OUVERT = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";

/** "https://wa.me/{digits}?text={percent-encoded text}". */
export function adresseWhatsApp(numero: string, texte: string): string {
  return `https://wa.me/${numero.replace(/\D/g, "")}?text=${encodeURIComponent(texte)}`;
}

export interface MoyensOuverture {
  hote: boolean;
  invoke: InvokeHote;
  /** window.open in a browser. */
  ouvrirFenetre?: (url: string, cible: string, options: string) => unknown;
}

export async function ouvrirWhatsApp(texte: string, numero: string, m: MoyensOuverture): Promise<{ ok: boolean; message: string }> {
  const url = adresseWhatsApp(numero, texte);
  try {
    if (m.hote) await m.invoke("ouvrir_url_externe", { url });
    else (m.ouvrirFenetre ?? ((u, c, o) => window.open(u, c, o)))(url, "_blank", "noopener,noreferrer");
    return { ok: true, message: MESSAGE_WHATSAPP_OUVERT };
  } catch (e) {
    return { ok: false, message: e instanceof Error ? e.message : String(e) };
  }
}
