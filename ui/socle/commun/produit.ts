// The product's name, package identifier and version, read at build time from the repository's
// produit.json, which the desktop host reads too.
import produit from "../../../produit.json";

export interface Produit {
  nom: string;
  identifiant: string;
  version: string;
}

export const PRODUIT: Readonly<Produit> = Object.freeze({ nom: produit.nom, identifiant: produit.identifiant, version: produit.version });
