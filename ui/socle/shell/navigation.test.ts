import { describe, expect, it } from "vitest";
import { depiler, empiler, TAILLE_PILE, type Emplacement } from "./navigation";

type Ecran = string;

describe("empiler", () => {
  it("keeps only the last 40 locations after 41 different moves", () => {
    let pile: Emplacement[] = [];
    let actuel: Emplacement = { ecran: "accueil" };
    const visites: Emplacement[] = [];
    for (let i = 1; i <= 41; i++) {
      const cible: Emplacement = i % 2 ? { ecran: "module", moduleId: `module${(i % 5) + 1}` } : { ecran: "aide" };
      const suivant = { ...cible, moduleId: cible.ecran === "module" ? `${cible.moduleId}-${i}` : undefined };
      pile = empiler(pile, actuel, suivant);
      visites.push(actuel);
      actuel = suivant;
    }
    expect(pile).toHaveLength(TAILLE_PILE);
    expect(pile).toEqual(visites.slice(1));
    expect(pile[0]).not.toEqual({ ecran: "accueil" });
  });

  it.each<[string, Emplacement, Emplacement, boolean]>([
    ["same module", { ecran: "module", moduleId: "module2" }, { ecran: "module", moduleId: "module2" }, false],
    ["same screen, missing id equals empty id", { ecran: "aide" }, { ecran: "aide", moduleId: "" }, false],
    ["other module", { ecran: "module", moduleId: "module2" }, { ecran: "module", moduleId: "module3" }, true],
    ["other screen", { ecran: "accueil" }, { ecran: "apropos" }, true],
  ])("%s: pushed=%s", (_n, actuel, cible, pousse) => {
    const avant: Emplacement[] = [{ ecran: "formation" }];
    const apres = empiler(avant, actuel, cible);
    expect(apres).toEqual(pousse ? [...avant, actuel] : avant);
    expect(avant).toEqual([{ ecran: "formation" }]);
  });
});

describe("depiler", () => {
  it.each<[string, Emplacement[], Ecran, Emplacement | null, Emplacement[]]>([
    ["takes the last entry", [{ ecran: "aide" }, { ecran: "module", moduleId: "module4" }], "journal", { ecran: "module", moduleId: "module4" }, [{ ecran: "aide" }]],
    ["empty stack away from home goes home", [], "apropos", { ecran: "accueil" }, []],
    ["empty stack at home goes nowhere", [], "accueil", null, []],
  ])("%s", (_n, pile, ecran, precedent, reste) => {
    const r = depiler(pile, ecran);
    expect(r.precedent).toEqual(precedent);
    expect(r.pile).toEqual(reste);
  });
});
