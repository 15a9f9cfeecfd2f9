// Encrypted backup and restore.
export { SauvegardeChiffree, type ProprietesSauvegardeChiffree } from "./SauvegardeChiffree";
export {
  MESSAGE_RESTAURATION_INVALIDE,
  creerSauvegarde,
  ouvrirSauvegarde,
  restaurerSauvegarde,
  type ContenuSauvegarde,
} from "./sauvegarde";
export { chiffrerSauvegarde, dechiffrerSauvegarde, serialiserEnveloppe, type BackupEnvelope } from "./chiffrement";
