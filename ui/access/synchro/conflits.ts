// Settling one pending conflict: a Wi-Fi conflict raised on a collaborator's browser goes back to
// the owner's server through the collaborator's session; any other one (a package's, or a Wi-Fi
// change that the owner's PC met with a newer row of its own) is settled in this device's database.
import type { ChoixConflit, Conflit } from "./fusion";
import { resoudreConflitLocal } from "./paquet";

export const MESSAGE_SESSION_WIFI_INACTIVE = "Session Wi-Fi non active.";

export interface ContexteResolution {
  /** Identifier of the signed-in account (journal user). */
  utilisateur: string;
  /** The collaborator's session, when this page is a signed-in collaborator's. */
  resoudreWifi?: (conflit: Conflit, choix: ChoixConflit) => Promise<void>;
  /** This page is the owner's: its database is the one the Wi-Fi change was meant for. */
  appareilMaitre?: boolean;
}

/**
 * Applies a choice. Answers the team screen's message for a conflict settled here, null for a
 * Wi-Fi one; rejects (the dialogue keeps the conflict) when it cannot be applied. A Wi-Fi
 * conflict is never written into a collaborator's browser database: the owner's data stays on the owner's PC.
 */
export async function resoudreConflit(conflit: Conflit, choix: ChoixConflit, ctx: ContexteResolution): Promise<string | null> {
  if (conflit.source === "wifi" && !(ctx.appareilMaitre && !ctx.resoudreWifi)) {
    if (!ctx.resoudreWifi) throw new Error(MESSAGE_SESSION_WIFI_INACTIVE);
    await ctx.resoudreWifi(conflit, choix);
    return null;
  }
  return resoudreConflitLocal(conflit, choix, ctx.utilisateur);
}
