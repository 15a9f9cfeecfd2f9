import { describe, expect, it } from "vitest";
import { libelleRole, permissions } from "./roles";

describe("roles", () => {
  // label, then peutEcrire, peutSupprimer, peutGererEquipe, peutGererParametres, peutVoirAudit
  it.each([
    ["proprietaire", "Propriétaire", [1, 1, 1, 1, 1]],
    ["gestionnaire", "Gestionnaire", [1, 1, 0, 0, 1]],
    ["operateur", "Opérateur", [1, 0, 0, 0, 0]],
    ["lecteur", "Lecteur", [0, 0, 0, 0, 0]],
    ["admin", "Lecteur", [0, 0, 0, 0, 0]],
    ["Proprietaire", "Lecteur", [0, 0, 0, 0, 0]],
    [undefined, "Lecteur", [0, 0, 0, 0, 0]],
    ["toString", "Lecteur", [0, 0, 0, 0, 0]],
  ])("%s", (role, libelle, droits) => {
    const p = permissions(role);
    expect(libelleRole(role)).toBe(libelle);
    expect([p.peutEcrire, p.peutSupprimer, p.peutGererEquipe, p.peutGererParametres, p.peutVoirAudit]).toEqual(droits.map(Boolean));
  });
});
