// One row of the accounts store, owner or collaborator.
export type { Account as Compte } from "../../engine/donnees/db";
