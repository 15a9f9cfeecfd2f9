import { estObjet } from "../../socle/commun/objets";
import { heureLocale as heureLocaleMoment } from "../../socle/commun/formats";
// Six-digit invitations valid 15 minutes: the code, the list kept newest first, the text sent to
// the collaborator, and the check by hand on the owner's PC. Plain functions over plain data.

export const DUREE_INVITATION_MS = 900_000;
export const MAX_INVITATIONS = 30;
export const CLE_INVITATIONS = "invitations_equipe";
export const ROUTE_REJOINDRE = "/rejoindre-equipe";

export type StatutInvitation = "active" | "reservee" | "consommee" | "expiree" | "annulee";

export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: StatutInvitation | string;
}

/** One 32-bit unsigned random integer, modulo 1 000 000, on six digits. */
export function codeInvitation(aleatoire: () => number = entierAleatoire): string {
  return String(aleatoire() % 1_000_000).padStart(6, "0");
}

function entierAleatoire(): number {
  const mot = new Uint32Array(1);
  globalThis.crypto.getRandomValues(mot);
  return mot[0];
}

/** The join address: the base without trailing slashes, the join route and the code. */
export function lienLocal(baseAdresse: string, code: string): string {
  return `${baseAdresse.replace(/\/+$/, "")}${ROUTE_REJOINDRE}?invite=${code}`;
}

export interface Invite {
  id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp?: string;
}

/** A new "active" invitation for an account, valid 900 000 ms from `maintenantMs`. */
export function creerInvitation(compte: Invite, baseAdresse: string, maintenantMs: number, code: string = codeInvitation()): Invitation {
  const expire = maintenantMs + DUREE_INVITATION_MS;
  return {
    code,
    collaborateur_id: compte.id,
    identifiant: compte.identifiant,
    nom_complet: compte.nom_complet,
    telephone_whatsapp: (compte.telephone_whatsapp ?? "").trim(),
    lien_local: lienLocal(baseAdresse, code),
    cree_le: new Date(maintenantMs).toISOString(),
    expire_le: new Date(expire).toISOString(),
    expire_le_ms: expire,
    statut: "active",
  };
}

/** The new invitation first, the list cut to 30. */
export function ajouterInvitation(liste: readonly Invitation[], invitation: Invitation): Invitation[] {
  return [invitation, ...liste].slice(0, MAX_INVITATIONS);
}

/** A stored or received list: only its objects are kept. */
export function normaliserInvitations(brut: unknown): Invitation[] {
  return Array.isArray(brut) ? (brut.filter(estObjet) as unknown as Invitation[]) : [];
}

/** The list as handed to the server: each entry given `expire_le_ms` from `expire_le` when it lacks one. */
export function invitationsPourServeur(liste: readonly Invitation[]): Invitation[] {
  return liste.map((i) => {
    if (typeof i.expire_le_ms === "number" && Number.isFinite(i.expire_le_ms)) return i;
    const ms = Date.parse(String(i.expire_le));
    return Number.isFinite(ms) ? { ...i, expire_le_ms: ms } : i;
  });
}

// ---------------------------------------------------------------- the invitation text

/** Hours and minutes of a time stamp, local time ("09:05"). */
export function heureLocale(iso: string): string {
  const d = new Date(iso);
  return Number.isFinite(d.getTime()) ? heureLocaleMoment(d) : "--:--";
}

export interface ContexteTexte {
  /** The application's display name. */
  nomApplication: string;
  /** The Wi-Fi name typed on the team screen. */
  nomWifi: string;
  /** Full name of the signed-in account (who to ask for a new invitation). */
  nomProprietaire: string;
}

/** The 18 lines sent to the collaborator (copied, shown and shared on WhatsApp). */
export function texteInvitation(i: Invitation, c: ContexteTexte): string {
  const wifi = c.nomWifi.trim() === "" ? "le réseau Wi-Fi de l'équipe" : c.nomWifi;
  return [
    "*KALIXO | Invitation à rejoindre l'équipe*",
    "",
    `Bonjour *${i.nom_complet}*,`,
    "",
    `Votre accès collaborateur à *${c.nomApplication}* est prêt.`,
    "",
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${wifi}. L'appareil maître doit être allumé et le partage local actif.`,
    "",
    "*2. Ouvrez votre invitation*",
    i.lien_local,
    `Code d'invitation : *${i.code}*`,
    `Valable jusqu'à *${heureLocale(i.expire_le)}*, soit 15 minutes après sa génération.`,
    "",
    "*3. Connectez-vous à votre compte*",
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${i.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    "",
    `Si votre invitation a expiré, demandez-en une nouvelle à ${c.nomProprietaire}.`,
  ].join("\n");
}

// ---------------------------------------------------------------- check by hand

export type ResultatVerification =
  | { ok: false; message: string }
  | { ok: true; invitation: Invitation; liste: Invitation[]; code: string; message: string };

/** The instant an invitation stops being valid; one that cannot be read counts as past. */
function finValidite(i: Invitation): number {
  const ms = Date.parse(String(i.expire_le));
  if (Number.isFinite(ms)) return ms;
  return typeof i.expire_le_ms === "number" && Number.isFinite(i.expire_le_ms) ? i.expire_le_ms : Number.NEGATIVE_INFINITY;
}

/**
 * Checks a code typed on the owner's PC against the list (the newest matching invitation
 * decides). When valid, every invitation with that code becomes "consommee" in the list returned.
 */
export function verifierInvitation(saisie: string, liste: readonly Invitation[], maintenantMs: number): ResultatVerification {
  const code = saisie.trim();
  if (!/^\d{6}$/.test(code)) return { ok: false, message: "Saisissez le code d'invitation à 6 chiffres." };
  const invitation = liste.find((i) => i.code === code);
  if (!invitation) return { ok: false, message: "Aucun code d'invitation correspondant trouvé sur cet appareil maître." };
  if (invitation.statut === "annulee") return { ok: false, message: "Cette invitation a été annulée." };
  if (invitation.statut === "consommee") return { ok: false, message: "Cette invitation a déjà été utilisée." };
  if (maintenantMs > finValidite(invitation)) {
    return { ok: false, message: "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire." };
  }
  if (invitation.code !== code) return { ok: false, message: "Code d'invitation incorrect." };
  return {
    ok: true,
    invitation,
    code,
    liste: liste.map((i) => (i.code === code ? { ...i, statut: "consommee" } : i)),
    message: `Invitation ${code} vérifiée et validée pour ${invitation.nom_complet} (${invitation.identifiant}). Ce collaborateur peut se connecter.`,
  };
}
