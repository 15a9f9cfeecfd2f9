// The two drawers: the main menu (phones and tablets) and the "Plus" menu (phones). Their tool
// entries come from the screen registry, in its order.
import { useEffect, useLayoutEffect, useRef } from "react";
import { Icone } from "../commun/Icone";
import { CATALOGUE } from "../registres/catalogue";
import type { ModuleDefinition } from "../registres/catalogue-types";
import type { ActionsCadre, EtatCadre, ProprietesCadre } from "./cadre-types";
import { ECRAN_ACCUEIL, ECRAN_MODULE, ecranAutorise, type EntreeEcran, type PlacementMenu } from "./ecran";

export interface Entree {
  cle: string;
  libelle: string;
  icone: string;
  actif?: boolean;
  destructif?: boolean;
  action: () => void;
}

function Tiroir({ nom, sections, onFermer, cote }: { nom: string; sections: [string, Entree[]][]; onFermer: () => void; cote: "gauche" | "bas" }) {
  const tiroir = useRef<HTMLElement>(null);
  const fond = useRef<HTMLDivElement>(null);
  // The side drawer opens below the header (and the practice banner pinned under it), wherever
  // banners above it have put it, so that its first entries are never under them.
  useLayoutEffect(() => {
    if (cote !== "gauche") return;
    const placer = () => {
      const bandes = [...document.querySelectorAll(".cadre > .entete, .cadre > .bandeau-formation")];
      fond.current?.style.setProperty("top", `${Math.max(0, ...bandes.map((b) => b.getBoundingClientRect().bottom))}px`);
    };
    placer();
    window.addEventListener("scroll", placer, { passive: true });
    window.addEventListener("resize", placer);
    return () => {
      window.removeEventListener("scroll", placer);
      window.removeEventListener("resize", placer);
    };
  }, [cote]);
  useEffect(() => {
    // Keyboard users land on the active entry, else the first one.
    const cible = tiroir.current?.querySelector<HTMLButtonElement>("button.actif") ?? tiroir.current?.querySelector<HTMLButtonElement>("button");
    cible?.focus();
  }, []);
  return (
    <div ref={fond} className={`tiroir-fond tiroir-${cote}`} onClick={onFermer}>
      <nav ref={tiroir} className="tiroir" aria-label={nom} onClick={(e) => e.stopPropagation()}>
        {sections
          .filter(([, entrees]) => entrees.length > 0)
          .map(([titre, entrees]) => (
            <section key={titre} className="tiroir-section">
              <h2 className="tiroir-titre">{titre}</h2>
              <ul>
                {entrees.map((e) => (
                  <li key={e.cle}>
                    <button
                      type="button"
                      className={`tiroir-entree${e.actif ? " actif" : ""}${e.destructif ? " destructif" : ""}`}
                      aria-current={e.actif ? "page" : undefined}
                      onClick={e.action}
                    >
                      <Icone nom={e.icone} />
                      <span>{e.libelle}</span>
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          ))}
      </nav>
    </div>
  );
}

/** The registry's screens that have an entry at `place` and may be opened by this account, in registry order. */
export function entreesRegistre(
  etat: EtatCadre,
  actions: ActionsCadre,
  place: Exclude<keyof PlacementMenu, "icone">,
): Entree[] {
  return etat.ecrans
    .filter((e): e is EntreeEcran & { menu: PlacementMenu } => e.menu?.[place] !== undefined && ecranAutorise(e, etat.permissions, etat.estSecondaire))
    .map((e) => ({
      cle: e.ecran,
      libelle: e.menu[place] as string,
      icone: e.menu.icone,
      actif: etat.ecran === e.ecran,
      action: () => actions.ouvrirEcran(e.ecran, e.ecran === ECRAN_ACCUEIL),
    }));
}

function entreesSession(etat: EtatCadre, actions: ActionsCadre, plus: boolean): Entree[] {
  return [
    {
      cle: "theme",
      libelle: etat.theme === "clair" ? "Mode sombre" : "Mode clair",
      icone: etat.theme === "clair" ? "mode-sombre" : "mode-clair",
      action: () => {
        actions.basculerTheme();
        actions.fermerMenus();
      },
    },
    {
      cle: "verrou",
      libelle: etat.estSecondaire ? "Déconnexion Wi-Fi" : plus ? "Verrouiller" : "Verrouiller la session",
      icone: etat.estSecondaire ? "deconnexion" : "cadenas",
      destructif: true,
      action: actions.verrouiller,
    },
  ];
}

/** One menu entry per module, the module shown marked active. */
function entreesModules(liste: readonly ModuleDefinition[], etat: EtatCadre, actions: ActionsCadre): Entree[] {
  return liste.map((m) => ({
    cle: m.id,
    libelle: m.nom,
    icone: m.icone,
    actif: etat.ecran === ECRAN_MODULE && etat.moduleId === m.id,
    action: () => actions.ouvrirModule(m.id),
  }));
}

export function MenuPrincipal({ etat, actions }: ProprietesCadre) {
  const modules = entreesModules(CATALOGUE, etat, actions);
  return (
    <Tiroir
      nom="Menu principal"
      cote="gauche"
      onFermer={actions.fermerMenus}
      sections={[
        ["Navigation", [{ cle: ECRAN_ACCUEIL, libelle: "Tableau de bord", icone: "accueil", actif: etat.ecran === ECRAN_ACCUEIL, action: () => actions.ouvrirEcran(ECRAN_ACCUEIL, true) }]],
        ["Modules métier", modules],
        ["Administration & Outils", entreesRegistre(etat, actions, "menuPrincipal")],
        ["Session & Affichage", entreesSession(etat, actions, false)],
      ]}
    />
  );
}

export function MenuPlus({ etat, actions }: ProprietesCadre) {
  const autres = entreesModules(CATALOGUE.slice(3), etat, actions);
  return (
    <Tiroir
      nom="Menu Plus"
      cote="bas"
      onFermer={actions.fermerMenus}
      sections={[
        ["Autres modules", autres],
        ["Administration & Outils", entreesRegistre(etat, actions, "menuPlus")],
        ["Affichage & Session", entreesSession(etat, actions, true)],
      ]}
    />
  );
}
