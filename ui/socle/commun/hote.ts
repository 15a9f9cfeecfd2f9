// The one door to the desktop host. On the owner's PC the page runs inside the host's web view,
// which exposes a script message handler named "kalixo"; its reply is the same JSON line that the
// host's command driver prints: {"ok":true,"valeur":V} or {"ok":false,"erreur":"..."}.
// In an ordinary browser (a collaborator's, or tests) there is no host and every call rejects.

/** Arguments and results of every host command the interface may call. */
export interface CommandesHote {
  enregistrer_fichier_local: {
    args: { dossierApp: string; nomFichier: string; contenuBase64: string; ouvrirApres: boolean };
    resultat: string;
  };
  ouvrir_url_externe: { args: { url: string }; resultat: null };
  preparer_impression: { args: { orientation: "portrait" | "landscape" }; resultat: null };
  /** How the last print dialog was closed; null when none closed since the last call. */
  resultat_impression: { args: Record<string, never>; resultat: "imprimee" | "annulee" | null };
  demarrer_serveur_wifi: { args: { port: number; snapshotJson: string }; resultat: string };
  arreter_serveur_wifi: { args: Record<string, never>; resultat: null };
  etat_serveur_wifi: { args: Record<string, never>; resultat: string };
  /** `jeton` names the text pushed; `memeTexteQue` stands for the text last pushed with that token. */
  maj_snapshot_wifi: { args: { snapshotJson: string; jeton?: string; memeTexteQue?: string }; resultat: string };
  /**
   * The rows written since the snapshot the host holds under `base`, named `jeton` once patched in;
   * `{"ok":false,"texte_complet":true}` when the host needs the whole text instead.
   */
  maj_snapshot_delta_wifi: { args: { base: string; jeton: string; deltaJson: string }; resultat: string };
  /** `conserver`: the batch stays on the host until `acquitter_mutations_wifi` names its mark `accuse`. */
  tirer_mutations_wifi: { args: { conserver?: boolean }; resultat: string };
  acquitter_mutations_wifi: { args: { accuse: number }; resultat: string };
  revoquer_session_wifi: { args: { token: string }; resultat: null };
}

export type NomCommande = keyof CommandesHote;

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

function gestionnaire(): MessageHandler | null {
  const w = globalThis as unknown as {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  };
  return w.webkit?.messageHandlers?.kalixo ?? null;
}

/** True when the page runs inside the desktop host's web view. */
export function hotePresent(): boolean {
  return gestionnaire() !== null;
}

export const MESSAGE_HOTE_ABSENT = "Fonction disponible uniquement dans l'application de bureau.";

/** Calls a host command; fulfils with its result, rejects with the host's error text. */
export async function invoke<C extends NomCommande>(
  commande: C,
  args: CommandesHote[C]["args"],
): Promise<CommandesHote[C]["resultat"]> {
  const h = gestionnaire();
  if (!h) throw new Error(MESSAGE_HOTE_ABSENT);
  const brut = await h.postMessage({ cmd: commande, args });
  let reponse: { ok?: unknown; valeur?: unknown; erreur?: unknown };
  try {
    reponse = typeof brut === "string" ? JSON.parse(brut) : (brut as typeof reponse);
  } catch {
    throw new Error("Réponse illisible de l'application.");
  }
  if (reponse && reponse.ok === true) return (reponse.valeur ?? null) as CommandesHote[C]["resultat"];
  throw new Error(typeof reponse?.erreur === "string" ? reponse.erreur : "Erreur inconnue de l'application.");
}
