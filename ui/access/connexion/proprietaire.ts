// Creation of the owner's account at the end of the first-start wizard.
import { ecrireCompte, ecrireStructure, enTransaction } from "../../socle/donnees/db";
import { nouvelUuid, horodatageIso } from "../../socle/commun/formats";
import { ajouterJournal } from "../../socle/donnees/journal";
import { genererSel, hacherSecret } from "../../socle/commun/secret";
import type { Structure } from "../../socle/registres/structure";
import type { Account } from "../../socle/donnees/db";

/**
 * Stores the owner's account (salted PIN hash only), the organisation identity and the
 * INITIALISATION entry, all or nothing: a failure leaves no half-made owner behind, so that the
 * wizard can simply be submitted again.
 */
export async function creerProprietaire(identifiant: string, pin: string, structure: Structure): Promise<Account> {
  const sel_hex = genererSel(16);
  const pin_hash_hex = await hacherSecret(pin, sel_hex);
  const compte: Account = {
    id: nouvelUuid(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: structure.signataireNom || identifiant,
    role: "proprietaire",
    sel_hex,
    pin_hash_hex,
    actif: true,
    cree_le: horodatageIso(),
  };
  await enTransaction(["comptes", "parametres", "journal"], async () => {
    await ecrireCompte(compte);
    await ecrireStructure(structure);
    await ajouterJournal(identifiant, "INITIALISATION", "appareil_maitre", structure.nomOrganisme);
  });
  return compte;
}
