// What the workspace's hooks share: the module shown and its mode, the account's permissions, the
// data context of the latest render, the one-write-at-a-time flag, the message banner, the reload
// and the report of changed data.
import type { RefObject } from "react";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import type { Permissions } from "../../socle/registres/roles";
import type { ContexteDonnees } from "./ecriture";

export interface NoyauEspace {
  module: ModuleDefinition;
  modeFormation: boolean;
  permissions: Permissions;
  /** The data context as of the latest render (module, user, mode, collaborator exchange). */
  ctx: RefObject<ContexteDonnees>;
  /** True while a save, a delete or an import runs: a second one waits for nothing and does nothing. */
  occupe: RefObject<boolean>;
  /** Shows a text in the workspace's banner ("" hides it). */
  signaler(message: string): void;
  /** Reads the module's records again; null when that failed or the module changed meanwhile. */
  recharger(): Promise<Valeurs[] | null>;
  /** Records changed: the shell refreshes its counts. */
  donneesModifiees(): void;
}

/** The texts of the actions a role may not take. */
export const MESSAGES_REFUS = {
  creation: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  modification: "Rôle Lecteur : la modification n'est pas autorisée.",
  enregistrement: "Rôle Lecteur : enregistrement refusé (lecture seule).",
  import: "Rôle Lecteur : import CSV refusé.",
  suppression: "Votre rôle ne permet pas la suppression d'enregistrements.",
} as const;
