// The frame around the signed-in screens: banners, header, menus, side bar, bottom bar and the
// phone context bar. Every control calls one of the shell's operations.
import { useEffect, useRef, type ReactNode } from "react";
import { CATALOGUE, nomCourtModule } from "../registres/catalogue";
import { APPLICATION, descripteur, type Ecran } from "../commun/constantes";
import type { Disposition, Theme } from "./affichage";
import { ecranAutorise, type Droits } from "./navigation";
import { Icone } from "../commun/Icone";
import type { VueModule } from "./ecran";

export interface EtatCadre {
  disposition: Disposition;
  theme: Theme;
  ecran: Ecran;
  moduleId: string;
  droits: Droits;
  estSecondaire: boolean;
  identifiant: string;
  menuOuvert: boolean;
  plusOuvert: boolean;
  barreRepliee: boolean;
  clavierOuvert: boolean;
  vueModule: VueModule;
  modeFormation: boolean;
}

export interface ActionsCadre {
  ouvrirEcran(ecran: Ecran, reinitialiser?: boolean): void;
  ouvrirModule(moduleId: string): void;
  retour(): void;
  verrouiller(): void;
  basculerTheme(): void;
  basculerMenu(): void;
  basculerPlus(): void;
  fermerMenus(): void;
  basculerBarre(): void;
  quitterFormation(): void;
}

interface Props {
  etat: EtatCadre;
  actions: ActionsCadre;
  children: ReactNode;
}

export function demanderRetour(): void {
  window.dispatchEvent(new Event("kalixo-back"));
}

function Logo({ disposition }: { disposition: Disposition }) {
  return (
    <>
      <img className="entete-logo" src="/favicon.svg" alt={`Logo ZIV ${APPLICATION.nom}`} width={32} height={32} />
      {disposition === "bureau" && (
        <span className="entete-badge">
          <img src="/medias/logos/logo-nidora-ziv.svg" alt="Logo officiel KALIXO" height={26} />
        </span>
      )}
    </>
  );
}

/** Header of the wizard, the lock screen and the join page: logo, badge and title only. */
export function EnteteReduite({ disposition }: { disposition: Disposition }) {
  return (
    <header className="entete entete-reduite">
      <div className="entete-gauche">
        <Logo disposition={disposition} />
        <span className="entete-titre" data-titre-entete>
          {APPLICATION.nom}
        </span>
      </div>
    </header>
  );
}

function Entete({ etat, actions }: Omit<Props, "children">) {
  const { disposition: d, theme } = etat;
  const verrou = etat.estSecondaire ? "Déconnecter la session Wi-Fi" : "Verrouiller la session";
  const bulle = etat.estSecondaire ? `Déconnexion (${etat.identifiant})` : `Verrouiller (${etat.identifiant})`;
  return (
    <header className="entete">
      <div className="entete-gauche">
        {d === "tablette" && etat.ecran !== "accueil" && (
          <button type="button" className="bouton-entete" aria-label="Retour" title="Retour" onClick={demanderRetour}>
            <Icone nom="chevron-gauche" />
          </button>
        )}
        {d !== "bureau" && (
          <button
            type="button"
            className="bouton-entete bouton-menu"
            aria-label="Menu principal"
            aria-expanded={etat.menuOuvert}
            onClick={actions.basculerMenu}
          >
            <Icone nom="menu" />
            {d !== "telephone" && <span>Modules</span>}
          </button>
        )}
        {d === "bureau" && (
          <button type="button" className="bouton-entete bouton-menu" onClick={actions.basculerBarre}>
            <Icone nom="menu" />
            <span>{etat.barreRepliee ? "Afficher menu" : "Masquer menu"}</span>
          </button>
        )}
        <Logo disposition={d} />
        <span className="entete-titre" data-titre-entete>
          {APPLICATION.nom}
        </span>
      </div>
      <div className="entete-droite">
        {d !== "telephone" && (
          <button type="button" className="bouton-entete" aria-label="Changer de thème" title="Changer de thème" onClick={actions.basculerTheme}>
            <Icone nom={theme === "clair" ? "mode-sombre" : "mode-clair"} />
          </button>
        )}
        {d !== "telephone" && ecranAutorise("parametres", etat.droits, etat.estSecondaire) && (
          <button type="button" className="bouton-entete" aria-label="Paramètres" title="Paramètres" onClick={() => actions.ouvrirEcran("parametres")}>
            <Icone nom="parametres" />
          </button>
        )}
        <button type="button" className="bouton-entete bouton-verrou" aria-label={verrou} title={bulle} onClick={actions.verrouiller}>
          <Icone nom="cadenas" />
        </button>
      </div>
    </header>
  );
}

interface Entree {
  cle: string;
  libelle: string;
  icone: string;
  actif?: boolean;
  destructif?: boolean;
  action: () => void;
}

function Tiroir({ nom, sections, onFermer, cote }: { nom: string; sections: [string, Entree[]][]; onFermer: () => void; cote: "gauche" | "bas" }) {
  const tiroir = useRef<HTMLElement>(null);
  useEffect(() => {
    // Keyboard users land on the active entry, else the first one.
    const cible = tiroir.current?.querySelector<HTMLButtonElement>("button.actif") ?? tiroir.current?.querySelector<HTMLButtonElement>("button");
    cible?.focus();
  }, []);
  return (
    <div className={`tiroir-fond tiroir-${cote}`} onClick={onFermer}>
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

function entreesAdministration(etat: EtatCadre, actions: ActionsCadre, plus: boolean): Entree[] {
  const a = (e: Ecran) => ecranAutorise(e, etat.droits, etat.estSecondaire);
  const actif = (e: Ecran) => etat.ecran === e;
  const liste: Entree[] = [];
  if (plus) liste.push({ cle: "accueil", libelle: "Tableau de bord", icone: "accueil", actif: actif("accueil"), action: () => actions.ouvrirEcran("accueil", true) });
  if (a("parametres")) liste.push({ cle: "parametres", libelle: "Paramètres", icone: "parametres", actif: actif("parametres"), action: () => actions.ouvrirEcran("parametres") });
  if (a("equipe")) liste.push({ cle: "equipe", libelle: "Équipe & Wi-Fi", icone: "equipe", actif: actif("equipe"), action: () => actions.ouvrirEcran("equipe") });
  if (a("journal")) liste.push({ cle: "journal", libelle: plus ? "Audit SHA-256" : "Journal SHA-256", icone: "journal", actif: actif("journal"), action: () => actions.ouvrirEcran("journal") });
  liste.push({ cle: "formation", libelle: "Formation", icone: "formation", actif: actif("formation"), action: () => actions.ouvrirEcran("formation") });
  liste.push({ cle: "aide", libelle: plus ? "Aide" : "Aide interactive", icone: "aide", actif: actif("aide"), action: () => actions.ouvrirEcran("aide") });
  liste.push({ cle: "apropos", libelle: "À propos", icone: "info", actif: actif("apropos"), action: () => actions.ouvrirEcran("apropos") });
  return liste;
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
function entreesModules(liste: readonly (typeof CATALOGUE)[number][], etat: Props["etat"], actions: Props["actions"]): Entree[] {
  return liste.map((m) => ({
    cle: m.id,
    libelle: m.nom,
    icone: m.icone,
    actif: etat.ecran === "module" && etat.moduleId === m.id,
    action: () => actions.ouvrirModule(m.id),
  }));
}

function MenuPrincipal({ etat, actions }: Omit<Props, "children">) {
  const modules = entreesModules(CATALOGUE, etat, actions);
  return (
    <Tiroir
      nom="Menu principal"
      cote="gauche"
      onFermer={actions.fermerMenus}
      sections={[
        ["Navigation", [{ cle: "accueil", libelle: "Tableau de bord", icone: "accueil", actif: etat.ecran === "accueil", action: () => actions.ouvrirEcran("accueil", true) }]],
        ["Modules métier", modules],
        ["Administration & Outils", entreesAdministration(etat, actions, false)],
        ["Session & Affichage", entreesSession(etat, actions, false)],
      ]}
    />
  );
}

function MenuPlus({ etat, actions }: Omit<Props, "children">) {
  const autres = entreesModules(CATALOGUE.slice(3), etat, actions);
  return (
    <Tiroir
      nom="Menu Plus"
      cote="bas"
      onFermer={actions.fermerMenus}
      sections={[
        ["Autres modules", autres],
        ["Administration & Outils", entreesAdministration(etat, actions, true)],
        ["Affichage & Session", entreesSession(etat, actions, true)],
      ]}
    />
  );
}

function BarreLaterale({ etat, actions }: Omit<Props, "children">) {
  const a = (e: Ecran) => ecranAutorise(e, etat.droits, etat.estSecondaire);
  const court = etat.disposition === "tablette";
  const bouton = (cle: string, libelle: string, icone: string, actif: boolean, action: () => void, bulle?: string) => (
    <li key={cle}>
      <button type="button" className={`lateral-entree${actif ? " actif" : ""}`} aria-current={actif ? "page" : undefined} title={bulle} onClick={action}>
        <Icone nom={icone} />
        <span>{libelle}</span>
      </button>
    </li>
  );
  return (
    <nav className="barre-laterale" aria-label="Navigation principale">
      <ul>
        {bouton("accueil", "Accueil", "accueil", etat.ecran === "accueil", () => actions.ouvrirEcran("accueil", true))}
      </ul>
      <ul className="lateral-groupe">
        {CATALOGUE.map((m) =>
          bouton(m.id, court ? nomCourtModule(m) : m.nom, m.icone, etat.ecran === "module" && etat.moduleId === m.id, () => actions.ouvrirModule(m.id), m.nom),
        )}
      </ul>
      <ul className="lateral-groupe">
        {a("equipe") && bouton("equipe", "Équipe", "equipe", etat.ecran === "equipe", () => actions.ouvrirEcran("equipe"))}
        {a("journal") && bouton("journal", "Audit", "journal", etat.ecran === "journal", () => actions.ouvrirEcran("journal"))}
        {bouton("formation", "Formation", "formation", etat.ecran === "formation", () => actions.ouvrirEcran("formation"))}
        {bouton("aide", "Aide", "aide", etat.ecran === "aide", () => actions.ouvrirEcran("aide"))}
        {bouton("apropos", "À propos", "info", etat.ecran === "apropos", () => actions.ouvrirEcran("apropos"))}
      </ul>
    </nav>
  );
}

/** Hidden on screens without it, on module forms and sheets, and while the keyboard is open. */
export function barreInferieureVisible(ecran: Ecran, vue: VueModule, clavier: boolean): boolean {
  if (!descripteur(ecran).afficherBarreInferieure) return false;
  if (ecran === "module" && vue !== "liste") return false;
  return !clavier;
}

function BarreInferieure({ etat, actions }: Omit<Props, "children">) {
  return (
    <nav className="barre-inferieure" aria-label="Navigation mobile">
      {CATALOGUE.slice(0, 3).map((m) => {
        const actif = etat.ecran === "module" && etat.moduleId === m.id;
        return (
          <button key={m.id} type="button" className={`inferieure-entree${actif ? " actif" : ""}`} aria-current={actif ? "page" : undefined} onClick={() => actions.ouvrirModule(m.id)}>
            <Icone nom={m.icone} />
            <span>{nomCourtModule(m)}</span>
          </button>
        );
      })}
      <button type="button" className={`inferieure-entree${etat.plusOuvert ? " actif" : ""}`} aria-expanded={etat.plusOuvert} onClick={actions.basculerPlus}>
        <Icone nom="bouton-plus" />
        <span>Plus</span>
      </button>
    </nav>
  );
}

function BarreContextuelle({ etat, actions }: Omit<Props, "children">) {
  const d = descripteur(etat.ecran);
  return (
    <div className="barre-contextuelle non-imprimable">
      <button type="button" className="contexte-bouton" onClick={demanderRetour}>
        <Icone nom="chevron-gauche" />
        <span>Retour</span>
      </button>
      <span className="contexte-titre">{d.titreDefaut}</span>
      {d.afficherBoutonAccueil ? (
        <button type="button" className="contexte-bouton" onClick={() => actions.ouvrirEcran("accueil", true)}>
          <Icone nom="accueil" />
          <span>Accueil</span>
        </button>
      ) : (
        <span className="contexte-vide" />
      )}
    </div>
  );
}

export function Cadre({ etat, actions, children }: Props) {
  const tel = etat.disposition === "telephone";
  const barreLaterale = !tel && !(etat.disposition === "bureau" && etat.barreRepliee);
  return (
    <div className="cadre">
      {etat.modeFormation && (
        <div className="bandeau bandeau-formation non-imprimable" role="status">
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" onClick={actions.quitterFormation}>
            Revenir au mode opérationnel
          </button>
        </div>
      )}
      <Entete etat={etat} actions={actions} />
      {etat.menuOuvert && <MenuPrincipal etat={etat} actions={actions} />}
      <div className="cadre-rangee">
        {barreLaterale && <BarreLaterale etat={etat} actions={actions} />}
        <main className="cadre-principal">
          {tel && descripteur(etat.ecran).afficherBarreContextuelle && <BarreContextuelle etat={etat} actions={actions} />}
          <div className="cadre-ecran">{children}</div>
        </main>
      </div>
      {etat.plusOuvert && <MenuPlus etat={etat} actions={actions} />}
      {tel && barreInferieureVisible(etat.ecran, etat.vueModule, etat.clavierOuvert) && <BarreInferieure etat={etat} actions={actions} />}
    </div>
  );
}
