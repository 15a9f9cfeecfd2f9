// Sharing through WhatsApp: the summary text of a record and WhatsApp's click-to-chat address,
// opened outside the application.
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { formaterMontant } from "../../socle/commun/formats";
import { ouvrirHorsApplication, type ResultatOperation } from "../../socle/commun/adresse-externe";
import type { Structure } from "../../socle/registres/structure";

export const ADRESSE_WHATSAPP = "https://wa.me/";
export const MESSAGE_WHATSAPP_OUVERT = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";
export const MESSAGE_FICHE_PARTAGEE = "WhatsApp ouvert avec le récapitulatif de la fiche.";

import { estChampMontant } from "../../socle/registres/catalogue-regles";
import { texteErreur } from "../../socle/commun/erreurs";

function renseigne(valeur: unknown): boolean {
  return valeur !== undefined && valeur !== null && String(valeur).trim() !== "";
}

/**
 * The summary of one record: a bold heading line, then "- {libelle} : {value}" for every field that
 * holds a value, in catalogue order; amounts in the amount format. Lines joined by line feeds.
 */
export function messageFiche(module: ModuleDefinition, record: Valeurs, structure: Structure, devise: string): string {
  const lignes = [`*${structure.nomOrganisme} — ${module.objetCentral}*`];
  for (const champ of module.champs) {
    const valeur = record[champ.cle];
    if (!renseigne(valeur)) continue;
    const texte = estChampMontant(champ) ? formaterMontant(valeur, devise) : String(valeur).trim();
    lignes.push(`- ${champ.libelle} : ${texte}`);
  }
  return lignes.join("\n");
}

/**
 * WhatsApp's click-to-chat address carrying the text. With a number (digits kept only) the chat opens
 * on that contact; without one WhatsApp lets the user pick the contact.
 */
export function adresseWhatsApp(texte: string, numero = ""): string {
  return `${ADRESSE_WHATSAPP}${numero.replace(/\D/g, "")}?text=${encodeURIComponent(texte)}`;
}

/** Opens WhatsApp with the text, addressed to the number when one is given. */
export async function ouvrirWhatsApp(texte: string, numero = ""): Promise<ResultatOperation> {
  try {
    await ouvrirHorsApplication(adresseWhatsApp(texte, numero));
    return { ok: true, message: MESSAGE_WHATSAPP_OUVERT };
  } catch (e) {
    return { ok: false, message: `Ouverture de WhatsApp impossible : ${texteErreur(e)}` };
  }
}

/**
 * Shares the summary of a record. It carries a child's health data, so it is addressed to no one:
 * the parent chooses the contact in WhatsApp.
 */
export async function partagerFiche(
  module: ModuleDefinition,
  record: Valeurs,
  structure: Structure,
  devise: string,
): Promise<ResultatOperation> {
  const r = await ouvrirWhatsApp(messageFiche(module, record, structure, devise));
  return r.ok ? { ok: true, message: MESSAGE_FICHE_PARTAGEE } : r;
}
