// Collaborator accounts and their invitations as the owner's team screen changes them: creation
// with its salt and hashes, a new invitation, revocation and re-activation, the check by hand.
// Each change and its journal entry are written together.

import { ecrireCompte, ecrireMeta, listerComptes, transactionDonnees } from "../../socle/donnees/db";
import { nouvelUuid } from "../../socle/commun/formats";
import { ajouterJournal } from "../../socle/donnees/journal";
import { genererSel, hacherSecret } from "../../socle/commun/secret";
import type { Account } from "../../socle/donnees/db";
import { ajouterInvitation, creerInvitation, CLE_INVITATIONS, verifierInvitation, type Invitation } from "./invitations";

export type RoleCollaborateur = "gestionnaire" | "operateur" | "lecteur";

/** The three roles offered at creation, with the text of their choice. */
export const CHOIX_ROLES: ReadonlyArray<{ role: RoleCollaborateur; texte: string }> = [
  { role: "gestionnaire", texte: "Gestionnaire (écriture + suppression + audit)" },
  { role: "operateur", texte: "Opérateur (saisie, sans suppression)" },
  { role: "lecteur", texte: "Lecteur (consultation seule)" },
];

export interface FormulaireCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: RoleCollaborateur;
  telephone: string;
}

export const MESSAGE_CHAMPS_REQUIS =
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
export const MESSAGE_IDENTIFIANT_PRIS = "Cet identifiant existe déjà sur cet appareil.";

/** The first refusal of the creation form, or null. */
export function erreurFormulaire(f: FormulaireCollaborateur, comptes: readonly Account[]): string | null {
  if (f.nomComplet.trim() === "" || f.identifiant.trim() === "" || f.motDePasse.length < 6 || !/^\d{6}$/.test(f.pin)) {
    return MESSAGE_CHAMPS_REQUIS;
  }
  const id = f.identifiant.trim().toLowerCase();
  if (comptes.some((c) => String(c.identifiant ?? "").toLowerCase() === id)) return MESSAGE_IDENTIFIANT_PRIS;
  return null;
}

export interface OutilsSecret {
  hacher: (secret: string, selHex: string) => Promise<string>;
  nouveauSel: () => string;
  nouvelId: () => string;
}

const OUTILS_PAR_DEFAUT: OutilsSecret = {
  hacher: (s, sel) => hacherSecret(s, sel),
  nouveauSel: () => genererSel(16),
  nouvelId: nouvelUuid,
};

/** The new account: one salt, the PIN and the password hashed with it, first access pending. */
export async function construireCompte(f: FormulaireCollaborateur, maintenantIso: string, o: OutilsSecret = OUTILS_PAR_DEFAUT): Promise<Account> {
  const identifiant = f.identifiant.trim().toLowerCase();
  const sel_hex = o.nouveauSel();
  const [pin_hash_hex, mot_de_passe_hash_hex] = await Promise.all([o.hacher(f.pin, sel_hex), o.hacher(f.motDePasse, sel_hex)]);
  return {
    id: o.nouvelId(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: f.nomComplet.trim(),
    role: f.role,
    sel_hex,
    pin_hash_hex,
    mot_de_passe_hash_hex,
    actif: true,
    premier_acces: true,
    telephone_whatsapp: f.telephone.trim(),
    cree_le: maintenantIso,
  };
}

export interface ContexteEquipe {
  /** Identifier of the signed-in account (journal user). */
  utilisateur: string;
  /** The invitation list as held in memory. */
  invitations: readonly Invitation[];
  /** The server's `url_base` while it runs, else the page's own origin. */
  baseAdresse: string;
  maintenantMs: number;
}

export type ResultatCreation =
  | { ok: false; message: string }
  | { ok: true; compte: Account; invitation: Invitation; invitations: Invitation[]; message: string };

/**
 * Creates a collaborator and its first invitation: account, invitation list and the
 * AJOUT_COLLABORATEUR entry in one transaction (the identifier is checked again inside it).
 */
export async function creerCollaborateur(f: FormulaireCollaborateur, ctx: ContexteEquipe, o?: OutilsSecret): Promise<ResultatCreation> {
  const refus = erreurFormulaire(f, await listerComptes());
  if (refus) return { ok: false, message: refus };
  const compte = await construireCompte(f, new Date(ctx.maintenantMs).toISOString(), o);
  const invitation = creerInvitation(compte, ctx.baseAdresse, ctx.maintenantMs);
  const invitations = ajouterInvitation(ctx.invitations, invitation);
  const pris = await transactionDonnees("rw", async () => {
    if (erreurFormulaire(f, await listerComptes())) return true;
    await ecrireCompte(compte);
    await ecrireMeta(CLE_INVITATIONS, invitations);
    await ajouterJournal(ctx.utilisateur || "proprietaire", "AJOUT_COLLABORATEUR", compte.identifiant, compte.role);
    return false;
  });
  if (pris) return { ok: false, message: MESSAGE_IDENTIFIANT_PRIS };
  return {
    ok: true,
    compte,
    invitation,
    invitations,
    message: `Collaborateur créé (premier accès protégé). Invitation ${invitation.code} valable 15 minutes prête.`,
  };
}

/** "Inviter (15 min)": a new invitation for an active collaborator, stored in front of the list; no journal entry. */
export async function inviterCollaborateur(
  compte: Account,
  ctx: ContexteEquipe,
): Promise<{ invitation: Invitation; invitations: Invitation[]; message: string }> {
  const invitation = creerInvitation(compte, ctx.baseAdresse, ctx.maintenantMs);
  const invitations = ajouterInvitation(ctx.invitations, invitation);
  await ecrireMeta(CLE_INVITATIONS, invitations);
  return {
    invitation,
    invitations,
    message: `Nouvelle invitation 15 minutes générée pour ${compte.nom_complet} : code ${invitation.code}.`,
  };
}

/** "Révoquer" / "Réactiver": flips `actif`, journals it; the owner's account is never changed here. */
export async function basculerCollaborateur(compte: Account, utilisateur: string): Promise<{ compte: Account; message: string }> {
  if (compte.role === "proprietaire") throw new Error("Le compte Propriétaire ne peut pas être révoqué.");
  const suite: Account = { ...compte, actif: compte.actif !== true };
  await transactionDonnees("rw", async () => {
    await ecrireCompte(suite);
    await ajouterJournal(utilisateur || "proprietaire", suite.actif ? "REACTIVATION_COLLAB" : "REVOCATION_COLLAB", compte.identifiant, compte.role);
  });
  return {
    compte: suite,
    message: suite.actif ? `Compte ${compte.identifiant} réactivé.` : `Accès de ${compte.identifiant} révoqué immédiatement.`,
  };
}

export type ResultatValidation = { ok: false; message: string } | { ok: true; invitations: Invitation[]; message: string };

/** "Valider l'invitation": the check by hand; a valid code is consumed, stored and journaled. */
export async function validerInvitation(saisie: string, invitations: readonly Invitation[], maintenantMs: number): Promise<ResultatValidation> {
  const r = verifierInvitation(saisie, invitations, maintenantMs);
  if (!r.ok) return r;
  await transactionDonnees("rw", async () => {
    await ecrireMeta(CLE_INVITATIONS, r.liste);
    await ajouterJournal(r.invitation.identifiant, "INVITATION_VALIDEE", r.code, "15min_ok");
  });
  return { ok: true, invitations: r.liste, message: r.message };
}
