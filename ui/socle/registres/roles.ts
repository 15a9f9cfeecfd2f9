// Access levels of accounts and what each one may do. Any other value counts as `lecteur`.

export type Role = "proprietaire" | "gestionnaire" | "operateur" | "lecteur";

export interface Permissions {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

export interface DefinitionRole extends Permissions {
  role: Role;
  libelle: string;
}

/** The four roles, from the most to the least powerful. */
export const ROLES: readonly DefinitionRole[] = [
  { role: "proprietaire", libelle: "Propriétaire", peutEcrire: true, peutSupprimer: true, peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true },
  { role: "gestionnaire", libelle: "Gestionnaire", peutEcrire: true, peutSupprimer: true, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: true },
  { role: "operateur", libelle: "Opérateur", peutEcrire: true, peutSupprimer: false, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false },
  { role: "lecteur", libelle: "Lecteur", peutEcrire: false, peutSupprimer: false, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false },
];

/** The role itself when it is one of the four, else `lecteur`. */
export function normaliserRole(role: unknown): Role {
  return ROLES.some((r) => r.role === role) ? (role as Role) : "lecteur";
}

function definition(role: unknown): DefinitionRole {
  const r = normaliserRole(role);
  return ROLES.find((d) => d.role === r) as DefinitionRole;
}

/** The five permissions of a role (a fresh object). */
export function permissions(role: unknown): Permissions {
  const { peutEcrire, peutSupprimer, peutGererEquipe, peutGererParametres, peutVoirAudit } = definition(role);
  return { peutEcrire, peutSupprimer, peutGererEquipe, peutGererParametres, peutVoirAudit };
}

/** The display label of a role ("Propriétaire" …). */
export function libelleRole(role: unknown): string {
  return definition(role).libelle;
}
