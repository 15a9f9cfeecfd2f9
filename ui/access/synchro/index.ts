// Sync packages and conflicts: what the shell and the team screen use.
export { ModaleConflitsSync, type ProprietesModaleConflits } from "./ModaleConflitsSync";
export { useConflitsEnAttente, type ConflitsEnAttente } from "./useConflitsEnAttente";
export { resoudreConflit, type ContexteResolution } from "./conflits";
export { exporterPaquet, importerPaquet, MESSAGE_PAQUET_INVALIDE } from "./paquet";
export type { ChoixConflit, Conflit } from "./fusion";
