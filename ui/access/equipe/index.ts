// The team feature: what the shell uses.
export { EcranEquipe, type ProprietesEcranEquipe } from "./EcranEquipe";
export { CycleEchange, PERIODE_CYCLE_MS, type BilanCycle, type DependancesCycle } from "./cycle-echange";
export { useCycleEchange } from "./useCycleEchange";
export {
  CacheSnapshot,
  construireSnapshot,
  etatServeurRepos,
  normaliserEtatServeur,
  type EtatServeurWifi,
  type InvokeHote,
  type MemoireSnapshot,
  type SessionWifi,
} from "./serveur";
export { CLE_INVITATIONS, normaliserInvitations, type Invitation } from "./invitations";
