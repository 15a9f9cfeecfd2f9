import { estObjet, type Objet } from "../../socle/commun/objets";
// The collaborator's side of the LAN API: one function per call to the owner's server, each
// answering a plain outcome (never throwing). Requests go to the page's own origin through an
// injected fetch, so that tests run them against a fake server.

export type Chargeur = (chemin: string, init?: RequestInit) => Promise<Response>;

/** A change as sent to the owner's server (keys in the order they are written). */
export interface Mutation {
  op_uuid: string;
  type: "upsert" | "delete";
  table: string;
  record?: { [cle: string]: unknown };
  id?: string;
  base_version?: number;
  cree_le?: string;
}

/** The signed-in account as the server shows it (no salt, no hashes). */
export interface CompteWifi {
  [cle: string]: unknown;
  id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
}

export const MESSAGE_INJOIGNABLE_INVITATION = "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.";
export const MESSAGE_INJOIGNABLE_CONNEXION = "Erreur de communication avec l'appareil maître sur le Wi-Fi local.";
export const MESSAGE_CODE_REFUSE = "Code d'invitation refusé par l'appareil maître.";
export const MESSAGE_COMPTE_INTROUVABLE = "Compte collaborateur introuvable sur l'appareil maître.";
export const MESSAGE_CONNEXION_REFUSEE = "Connexion refusée par l'appareil maître.";
export const MESSAGE_RESEAU_INDISPONIBLE = "Réseau Wi-Fi temporairement inaccessible.";

/** A request that has not answered after this long counts as a network failure. */
export const DELAI_REQUETE_MS = 30_000;

function texte(v: unknown): string {
  return typeof v === "string" ? v : "";
}

function erreurDe(corps: Objet | null): string {
  return corps ? texte(corps.erreur) : "";
}

function avecDelai(init: RequestInit): RequestInit {
  const signal = typeof AbortSignal !== "undefined" && "timeout" in AbortSignal ? AbortSignal.timeout(DELAI_REQUETE_MS) : undefined;
  return signal ? { ...init, signal } : init;
}

type Echange = { statut: number; corps: Objet | null } | { statut: "reseau" };

/** One request; the body read as a JSON object (null when it is not one). */
async function echanger(charger: Chargeur, chemin: string, init: RequestInit): Promise<Echange> {
  let reponse: Response;
  try {
    reponse = await charger(chemin, avecDelai(init));
  } catch {
    return { statut: "reseau" };
  }
  let corps: unknown = null;
  try {
    corps = JSON.parse(await reponse.text());
  } catch {
    corps = null;
  }
  return { statut: reponse.status, corps: estObjet(corps) ? corps : null };
}

function posterJson(corps: unknown, jeton?: string): RequestInit {
  const headers: Record<string, string> = { "Content-Type": "application/json", Accept: "application/json" };
  if (jeton !== undefined) headers.Authorization = `Bearer ${jeton}`;
  return { method: "POST", headers, body: JSON.stringify(corps), cache: "no-store" };
}

// ---------------------------------------------------------------- device label

/** What the owner sees in the devices table, from the browser's user-agent text. */
export function libelleAppareil(userAgent: string): string {
  const ua = userAgent.toLowerCase();
  if (ua.includes("android")) return "Téléphone / Tablette Android";
  if (ua.includes("iphone") || ua.includes("ipad") || ua.includes("ios")) return "iPhone / iPad";
  if (ua.includes("windows")) return "Ordinateur Windows";
  if (ua.includes("mac")) return "Ordinateur Mac";
  return "Navigateur collaborateur";
}

// ---------------------------------------------------------------- joining and signing in

export type ResultatRejoindre =
  | { ok: true; identifiant: string; nom_complet: string; sel_hex: string; a_mot_de_passe: boolean; premier_acces: boolean }
  | { ok: false; erreur: string };

/** Checks an invitation code with the owner's server. */
export async function rejoindre(charger: Chargeur, code: string, deviceLabel: string): Promise<ResultatRejoindre> {
  const r = await echanger(charger, "/api/wifi/rejoindre", posterJson({ code: code.trim(), device_label: deviceLabel }));
  if (r.statut === "reseau" || !r.corps) return { ok: false, erreur: MESSAGE_INJOIGNABLE_INVITATION };
  const c = r.corps;
  if (c.ok !== true || !texte(c.identifiant) || !texte(c.sel_hex)) return { ok: false, erreur: erreurDe(c) || MESSAGE_CODE_REFUSE };
  return {
    ok: true,
    identifiant: texte(c.identifiant),
    nom_complet: texte(c.nom_complet),
    sel_hex: texte(c.sel_hex),
    a_mot_de_passe: c.a_mot_de_passe === true,
    premier_acces: c.premier_acces === true,
  };
}

export type ResultatSel =
  | { ok: true; sel_hex: string; a_mot_de_passe: boolean; premier_acces: boolean }
  | { ok: false; erreur: string };

/** The account's salt, and whether it has a password and is at its first access. */
export async function lireSel(charger: Chargeur, identifiant: string): Promise<ResultatSel> {
  const chemin = `/api/wifi/salt?identifiant=${encodeURIComponent(identifiant.trim().toLowerCase())}`;
  const r = await echanger(charger, chemin, { headers: { Accept: "application/json" }, cache: "no-store" });
  if (r.statut === "reseau" || !r.corps) return { ok: false, erreur: MESSAGE_INJOIGNABLE_CONNEXION };
  const c = r.corps;
  if (c.ok !== true || !texte(c.sel_hex)) return { ok: false, erreur: erreurDe(c) || MESSAGE_COMPTE_INTROUVABLE };
  return { ok: true, sel_hex: texte(c.sel_hex), a_mot_de_passe: c.a_mot_de_passe === true, premier_acces: c.premier_acces === true };
}

export interface DemandeConnexion {
  identifiant: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex: string;
  code_invite: string;
  nouveau_sel_hex: string;
  nouveau_pin_hash_hex: string;
  nouveau_mdp_hash_hex: string;
  device_label: string;
}

/** The sign-in reply handed to the shell. */
export interface ReponseConnexion {
  token: string;
  compte: CompteWifi;
  structure?: unknown;
}

export type ResultatConnexion = ({ ok: true } & ReponseConnexion) | { ok: false; erreur: string };

/** Signs in with hashes computed in this browser. */
export async function connecter(charger: Chargeur, demande: DemandeConnexion): Promise<ResultatConnexion> {
  const r = await echanger(charger, "/api/wifi/login", posterJson(demande));
  if (r.statut === "reseau" || !r.corps) return { ok: false, erreur: MESSAGE_INJOIGNABLE_CONNEXION };
  const c = r.corps;
  if (c.ok !== true || !texte(c.token) || !estObjet(c.compte)) return { ok: false, erreur: erreurDe(c) || MESSAGE_CONNEXION_REFUSEE };
  return { ok: true, token: texte(c.token), compte: normaliserCompte(c.compte), structure: c.structure };
}

/** Ends the session on the server; any failure is ignored. */
export async function deconnecter(charger: Chargeur, jeton: string): Promise<void> {
  try {
    await charger("/api/wifi/logout", avecDelai({ method: "POST", headers: { Authorization: `Bearer ${jeton}` } }));
  } catch {
    /* the session ends here whatever the server heard */
  }
}

/** The account fields the page relies on, as texts. */
export function normaliserCompte(brut: Objet): CompteWifi {
  return { ...brut, id: texte(brut.id), identifiant: texte(brut.identifiant), nom_complet: texte(brut.nom_complet), role: texte(brut.role) };
}

// ---------------------------------------------------------------- snapshot and changes

export type ResultatSnapshot =
  /** 401 or 403: the session is over. */
  | { etat: "refuse"; erreur: string }
  /** Network failure, unreadable or refused reply: the session goes on, offline. */
  | { etat: "echec"; erreur: string }
  | { etat: "ok"; compte?: CompteWifi; structure?: unknown; tables?: Objet };

export async function lireSnapshot(charger: Chargeur, jeton: string): Promise<ResultatSnapshot> {
  const r = await echanger(charger, "/api/wifi/snapshot", {
    headers: { Authorization: `Bearer ${jeton}`, Accept: "application/json" },
    cache: "no-store",
  });
  if (r.statut === 401 || r.statut === 403) return { etat: "refuse", erreur: erreurDe(r.corps) };
  if (r.statut === "reseau" || !r.corps) return { etat: "echec", erreur: MESSAGE_RESEAU_INDISPONIBLE };
  const c = r.corps;
  if (c.ok !== true) return { etat: "echec", erreur: erreurDe(c) };
  return {
    etat: "ok",
    compte: estObjet(c.compte) ? normaliserCompte(c.compte) : undefined,
    structure: c.structure,
    tables: estObjet(c.tables) ? c.tables : undefined,
  };
}

export type ResultatEnvoi =
  /** 401: the session is over. */
  | { etat: "session"; erreur: string }
  /** The server could not be reached or its reply could not be read. */
  | { etat: "reseau" }
  /** 409 with the server's current record. */
  | { etat: "conflit"; current: Objet; erreur: string }
  | { etat: "ok"; record?: Objet }
  /** Any other refusal (403, 400, a 409 without the current record...). */
  | { etat: "refus"; statut: number; erreur: string };

/** Sends one change; `force` skips the server's version check. */
export async function envoyerMutation(charger: Chargeur, jeton: string, mutation: Mutation, force: boolean): Promise<ResultatEnvoi> {
  const r = await echanger(charger, "/api/wifi/mutate", posterJson({ ...mutation, force }, jeton));
  if (r.statut === 401) return { etat: "session", erreur: erreurDe(r.corps) };
  if (r.statut === "reseau" || !r.corps) return { etat: "reseau" };
  const c = r.corps;
  if (r.statut === 409 && estObjet(c.current)) return { etat: "conflit", current: c.current, erreur: erreurDe(c) };
  if (r.statut >= 200 && r.statut < 300 && c.ok === true) return { etat: "ok", record: estObjet(c.record) ? c.record : undefined };
  return { etat: "refus", statut: r.statut, erreur: erreurDe(c) };
}
