// The owner's side of the LAN server: its state as the host reports it, starting and stopping it,
// revoking one device. The snapshot of the owner's data handed to it is in snapshot.ts.

import type { CommandesHote, NomCommande } from "../../socle/commun/hote";
import { ajouterJournal } from "../../socle/donnees/journal";
import { texteErreur } from "../../socle/commun/erreurs";
import { estObjet } from "../../socle/commun/objets";

/** The host bridge (`invoke` of socle/commun/hote.ts), injected so that tests give a fake host. */
export type InvokeHote = <C extends NomCommande>(commande: C, args: CommandesHote[C]["args"]) => Promise<CommandesHote[C]["resultat"]>;

export const PORT_WIFI = 47820;

/** One signed-in collaborator's browser, as the server lists it. */
export interface SessionWifi {
  [cle: string]: unknown;
  token: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number;
}

export interface EtatServeurWifi {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionWifi[];
  revision: number;
}

/** Before anything is known, and after a stop. */
export function etatServeurRepos(): EtatServeurWifi {
  return { actif: false, ip: "127.0.0.1", port: PORT_WIFI, url_base: "", sessions: [], revision: 0 };
}

/** A JSON text (or object) from the host read as an object; null when it is not one. */
export function lireReponseHote(brut: unknown): { [cle: string]: unknown } | null {
  let v = brut;
  if (typeof v === "string") {
    try {
      v = JSON.parse(v);
    } catch {
      return null;
    }
  }
  return estObjet(v) ? v : null;
}

/** The sessions of a host answer, each with its fields as the team screen uses them. */
export function normaliserSessions(brut: unknown): SessionWifi[] {
  if (!Array.isArray(brut)) return [];
  return brut.filter(estObjet).map((s) => ({
    ...s,
    token: typeof s.token === "string" ? s.token : "",
    identifiant: typeof s.identifiant === "string" ? s.identifiant : "",
    nom_complet: typeof s.nom_complet === "string" ? s.nom_complet : "",
    role: typeof s.role === "string" ? s.role : "",
    device_label: typeof s.device_label === "string" ? s.device_label : "",
    derniere_activite_ms: typeof s.derniere_activite_ms === "number" ? s.derniere_activite_ms : 0,
  }));
}

/** The server status read field by field over the resting values. */
export function normaliserEtatServeur(brut: unknown): EtatServeurWifi {
  const e = etatServeurRepos();
  const o = lireReponseHote(brut);
  if (!o) return e;
  return {
    actif: o.actif === true,
    ip: typeof o.ip === "string" ? o.ip : e.ip,
    port: typeof o.port === "number" && Number.isInteger(o.port) ? o.port : e.port,
    url_base: typeof o.url_base === "string" ? o.url_base : e.url_base,
    sessions: normaliserSessions(o.sessions),
    revision: typeof o.revision === "number" ? o.revision : e.revision,
  };
}

// ---------------------------------------------------------------- start, stop, revoke

export const MESSAGE_SANS_HOTE =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";

export interface ContexteServeur {
  hote: boolean;
  invoke: InvokeHote;
  utilisateur: string;
  snapshot: () => Promise<string>;
}

/** The toggle button: stops a running server, starts a stopped one. `etat` is set when it changed. */
export async function basculerServeur(actuel: EtatServeurWifi, ctx: ContexteServeur): Promise<{ etat?: EtatServeurWifi; message: string }> {
  if (!ctx.hote) return { message: MESSAGE_SANS_HOTE };
  const utilisateur = ctx.utilisateur || "proprietaire";
  try {
    if (actuel.actif) {
      await ctx.invoke("arreter_serveur_wifi", {});
      const etat = etatServeurRepos();
      await ajouterJournal(utilisateur, "ARRET_WIFI_LOCAL", "serveur_lan", "arrete");
      return { etat, message: "Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter." };
    }
    const snapshotJson = await ctx.snapshot();
    const etat = normaliserEtatServeur(await ctx.invoke("demarrer_serveur_wifi", { port: PORT_WIFI, snapshotJson }));
    await ajouterJournal(utilisateur, "DEMARRAGE_WIFI_LOCAL", etat.url_base, "actif");
    return {
      etat,
      message: `Partage Wi-Fi local actif sur ${etat.url_base}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
    };
  } catch (e) {
    return { message: `Impossible de basculer le serveur Wi-Fi local : ${texteErreur(e)}` };
  }
}

/** "Révoquer cet appareil": ends that session on the server, journals it. Null when the host failed. */
export async function revoquerAppareil(session: SessionWifi, invoke: InvokeHote, utilisateur: string): Promise<string | null> {
  try {
    await invoke("revoquer_session_wifi", { token: session.token });
  } catch {
    return null;
  }
  const appareil = `${session.identifiant} (${session.device_label})`;
  await ajouterJournal(utilisateur || "proprietaire", "REVOCATION_APPAREIL_WIFI", appareil, session.token.slice(0, 10));
  return `Appareil « ${appareil} » déconnecté et révoqué immédiatement.`;
}
