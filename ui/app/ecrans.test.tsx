// @vitest-environment jsdom
// The screen registry against what the frame offers: rights, menus, side bar and header, and a
// new screen reached from one added line.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { permissions } from "../socle/registres/roles";
import { Cadre, type ActionsCadre, type EtatCadre } from "../socle/shell/Cadre";
import { ECRAN_SECONDAIRE, ecranAutorise, entreeEcran, type EntreeEcran } from "../socle/shell/ecran";
import { ECRANS } from "./ecrans";

afterEach(() => cleanup());

describe("ecranAutorise", () => {
  const ecrans: string[] = ["equipe", "journal", "parametres", "accueil", "module", "formation", "aide", "apropos"];
  const communs: string[] = ["accueil", "module", "formation", "aide", "apropos"];
  it.each<[string, unknown, boolean, string[]]>([
    ["owner", "proprietaire", false, ecrans],
    ["manager: audit, no team, no settings", "gestionnaire", false, ["journal", ...communs]],
    ["operator", "operateur", false, communs],
    ["reader", "lecteur", false, communs],
    ["unknown role counts as reader", "administrateur", false, communs],
    ["owner role on a collaborator page", "proprietaire", true, communs],
    ["manager on a collaborator page", "gestionnaire", true, communs],
  ])("%s", (_n, role, secondaire, permis) => {
    expect(ecrans.filter((e) => ecranAutorise(entreeEcran(ECRANS, e), permissions(role), secondaire))).toEqual(permis);
  });

  it("refuses a screen the registry does not hold", () => {
    expect(ecranAutorise(entreeEcran(ECRANS, "inconnu"), permissions("proprietaire"), false)).toBe(false);
  });
});

function etat(modif: Partial<EtatCadre> = {}): EtatCadre {
  return {
    ecrans: ECRANS,
    disposition: "bureau",
    theme: "clair",
    ecran: "accueil",
    moduleId: "module1",
    permissions: permissions("proprietaire"),
    estSecondaire: false,
    identifiant: "awa",
    menuOuvert: false,
    plusOuvert: false,
    barreRepliee: false,
    clavierOuvert: false,
    vueModule: "liste",
    modeFormation: false,
    ...modif,
  };
}

function actions(): ActionsCadre {
  return {
    ouvrirEcran: vi.fn(),
    ouvrirModule: vi.fn(),
    verrouiller: vi.fn(),
    basculerTheme: vi.fn(),
    basculerMenu: vi.fn(),
    basculerPlus: vi.fn(),
    fermerMenus: vi.fn(),
    basculerBarre: vi.fn(),
    quitterFormation: vi.fn(),
  };
}

const textes = (el: HTMLElement) => [...el.querySelectorAll("button")].map((b) => b.textContent);

/** The labels the frame draws for the registry's screens, place by place. */
function entreesDessinees(e: Partial<EtatCadre>) {
  render(
    <Cadre etat={etat({ disposition: "bureau", ...e })} actions={actions()}>
      <p>écran</p>
    </Cadre>,
  );
  const lateral = screen.getByRole("navigation", { name: "Navigation principale" });
  const outils = lateral.querySelectorAll("ul")[2] as HTMLElement;
  const entete = [...document.querySelectorAll(".entete-droite button")].map((b) => b.getAttribute("aria-label"));
  cleanup();
  render(
    <Cadre etat={etat({ disposition: "telephone", menuOuvert: true, ...e })} actions={actions()}>
      <p>écran</p>
    </Cadre>,
  );
  const section = (menu: string) => {
    const titre = within(screen.getByRole("navigation", { name: menu })).getByRole("heading", { name: "Administration & Outils" });
    return textes(titre.parentElement as HTMLElement);
  };
  const principal = section("Menu principal");
  cleanup();
  render(
    <Cadre etat={etat({ disposition: "telephone", plusOuvert: true, ...e })} actions={actions()}>
      <p>écran</p>
    </Cadre>,
  );
  const plus = section("Menu Plus");
  cleanup();
  return { barreLaterale: textes(outils), entete, principal, plus };
}

describe("the registry in the frame", () => {
  it.each<[string, Partial<EtatCadre>, ReturnType<typeof entreesDessinees>]>([
    [
      "owner",
      {},
      {
        barreLaterale: ["Équipe", "Audit", "Formation", "Aide", "À propos"],
        entete: ["Changer de thème", "Paramètres", "Verrouiller la session"],
        principal: ["Paramètres", "Équipe & Wi-Fi", "Journal SHA-256", "Formation", "Aide interactive", "À propos"],
        plus: ["Tableau de bord", "Paramètres", "Équipe & Wi-Fi", "Audit SHA-256", "Formation", "Aide", "À propos"],
      },
    ],
    [
      "manager",
      { permissions: permissions("gestionnaire") },
      {
        barreLaterale: ["Audit", "Formation", "Aide", "À propos"],
        entete: ["Changer de thème", "Verrouiller la session"],
        principal: ["Journal SHA-256", "Formation", "Aide interactive", "À propos"],
        plus: ["Tableau de bord", "Audit SHA-256", "Formation", "Aide", "À propos"],
      },
    ],
    [
      "owner role on a collaborator page",
      { estSecondaire: true },
      {
        barreLaterale: ["Formation", "Aide", "À propos"],
        entete: ["Changer de thème", "Déconnecter la session Wi-Fi"],
        principal: ["Formation", "Aide interactive", "À propos"],
        plus: ["Tableau de bord", "Formation", "Aide", "À propos"],
      },
    ],
  ])("%s", (_n, e, attendu) => {
    expect(entreesDessinees(e)).toEqual(attendu);
  });

  const nouveau: EntreeEcran = {
    ecran: "essai",
    titreDefaut: "Écran d'essai",
    ...ECRAN_SECONDAIRE,
    permission: "peutVoirAudit",
    menu: { icone: "info", menuPrincipal: "Essai complet", menuPlus: "Essai", barreLaterale: "Essai", entete: "Essai rapide" },
    Composant: () => <h1>Écran d'essai</h1>,
  };

  it("draws a screen added to the list in every place it asks for, after the others, for the accounts allowed", () => {
    const ecrans = [...ECRANS, nouveau];
    const dessine = entreesDessinees({ ecrans });
    expect(dessine.barreLaterale.at(-1)).toBe("Essai");
    expect(dessine.principal.at(-1)).toBe("Essai complet");
    expect(dessine.plus.at(-1)).toBe("Essai");
    expect(dessine.entete).toContain("Essai rapide");
    expect(Object.values(entreesDessinees({ ecrans, permissions: permissions("operateur") })).flat()).not.toContain("Essai");

    const a = actions();
    render(
      <Cadre etat={etat({ ecrans, ecran: "essai", disposition: "telephone" })} actions={a}>
        <p>écran</p>
      </Cadre>,
    );
    // Its descriptor drives the phone context bar.
    expect(document.querySelector(".contexte-titre")?.textContent).toBe("Écran d'essai");
    expect(screen.queryByRole("navigation", { name: "Navigation mobile" })).toBeNull();
    cleanup();
    render(
      <Cadre etat={etat({ ecrans })} actions={a}>
        <p>écran</p>
      </Cadre>,
    );
    fireEvent.click(within(screen.getByRole("navigation", { name: "Navigation principale" })).getByRole("button", { name: "Essai" }));
    expect(a.ouvrirEcran).toHaveBeenLastCalledWith("essai", false);
  });

  it("holds each screen once", () => {
    const ids = ECRANS.map((e) => e.ecran);
    expect(new Set(ids).size).toBe(ids.length);
  });
});
