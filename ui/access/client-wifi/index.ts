// The collaborator's browser: what the shell uses.
export { ClientWifi, MESSAGE_DECONNEXION, type EtatClientWifi, type ResultatEcritureDistante } from "./session";
export { useEtatClientWifi, useMinuteriesClientWifi } from "./useClientWifi";
export { PageRejoindre, type ProprietesPageRejoindre } from "./PageRejoindre";
export { BandeauWifi, type ProprietesBandeauWifi } from "./BandeauWifi";
export { compterTables, type DemandeEcriture, type TablesDistantes } from "./file-hors-ligne";
export { libelleAppareil, type ReponseConnexion } from "./api";
