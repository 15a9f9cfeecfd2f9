import { beforeEach, describe, expect, it } from "vitest";
import { base, supprimerBase, type Enregistrement } from "./db";
import { compterModules } from "./comptages";

describe("compterModules", () => {
  beforeEach(async () => {
    await supprimerBase();
  });

  it("counts real and example rows of each module, never training rows", async () => {
    // Rows as other devices or older versions may have left them (the training flag may be missing).
    const ligne = (id: string, extra: object) =>
      ({ id, op_uuid: id, version_enregistrement: 1, cree_le: "", modifie_le: "", ...extra }) as Enregistrement;
    await base().module("vaccinations_bebe").bulkPut([
      ligne("a", { est_formation: false }),
      ligne("ex-module1-1", { est_formation: false, est_exemple: true }),
      ligne("f", { est_formation: true }),
      ligne("sans-drapeau", {}),
    ]);
    await base().module("budget_depenses_bebe").put(ligne("f2", { est_formation: true }));
    expect(await compterModules()).toEqual({ module1: 3, module2: 0, module3: 0, module4: 0, module5: 0 });
  });
});
