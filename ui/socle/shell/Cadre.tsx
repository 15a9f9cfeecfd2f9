// The frame around the signed-in screens: banners, header, menus, side bar, bottom bar and the
// phone context bar. Every control calls one of the shell's operations; the screens it offers come
// from the registry it is given.
import { useEffect, useRef, type ReactNode } from "react";
import { APPLICATION } from "../commun/constantes";
import { Icone } from "../commun/Icone";
import { demanderRetour } from "../commun/retour";
import type { Disposition } from "./affichage";
import { BarreContextuelle, BarreInferieure, BarreLaterale, barreInferieureVisible, entreeCourante } from "./Barres";
import type { ProprietesCadre } from "./cadre-types";
import { ECRAN_ACCUEIL } from "./ecran";
import { entreesRegistre, MenuPlus, MenuPrincipal } from "./Menus";
import { TitreEntete } from "./TitreEntete";
import { suivreHauteurBandeau, suivreMessages } from "./bandes-collees";

export type { ActionsCadre, EtatCadre } from "./cadre-types";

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
        <TitreEntete telephone={disposition === "telephone"} />
      </div>
    </header>
  );
}

function Entete({ etat, actions }: ProprietesCadre) {
  const { disposition: d, theme } = etat;
  const verrou = etat.estSecondaire ? "Déconnecter la session Wi-Fi" : "Verrouiller la session";
  const bulle = etat.estSecondaire ? `Déconnexion (${etat.identifiant})` : `Verrouiller (${etat.identifiant})`;
  return (
    <header className="entete">
      <div className="entete-gauche">
        {d === "tablette" && etat.ecran !== ECRAN_ACCUEIL && (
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
        <TitreEntete telephone={d === "telephone"} />
      </div>
      <div className="entete-droite">
        {d !== "telephone" && (
          <button type="button" className="bouton-entete" aria-label="Changer de thème" title="Changer de thème" onClick={actions.basculerTheme}>
            <Icone nom={theme === "clair" ? "mode-sombre" : "mode-clair"} />
          </button>
        )}
        {d !== "telephone" &&
          entreesRegistre(etat, actions, "entete").map((e) => (
            <button key={e.cle} type="button" className="bouton-entete" aria-label={e.libelle} title={e.libelle} onClick={e.action}>
              <Icone nom={e.icone} />
            </button>
          ))}
        <button type="button" className="bouton-entete bouton-verrou" aria-label={verrou} title={bulle} onClick={actions.verrouiller}>
          <Icone nom="cadenas" />
        </button>
      </div>
    </header>
  );
}

/** `bandeau`: a status band drawn above the header (a collaborator's Wi-Fi session). */
export function Cadre({ etat, actions, bandeau, children }: ProprietesCadre & { bandeau?: ReactNode; children: ReactNode }) {
  const tel = etat.disposition === "telephone";
  const barreLaterale = !tel && !(etat.disposition === "bureau" && etat.barreRepliee);
  const entree = entreeCourante(etat);
  const zoneEcran = useRef<HTMLDivElement>(null);
  const bandeauFormation = useRef<HTMLDivElement>(null);
  useEffect(() => (zoneEcran.current ? suivreMessages(zoneEcran.current) : undefined), []);
  useEffect(() => suivreHauteurBandeau(bandeauFormation.current), [etat.modeFormation]);
  return (
    <div className="cadre">
      {bandeau}
      <Entete etat={etat} actions={actions} />
      {/* Under the header and pinned with it, so that practice mode stays in sight on every screen. */}
      {etat.modeFormation && (
        <div ref={bandeauFormation} className="bandeau bandeau-formation non-imprimable" role="status">
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" onClick={actions.quitterFormation}>
            Revenir au mode opérationnel
          </button>
        </div>
      )}
      {etat.menuOuvert && <MenuPrincipal etat={etat} actions={actions} />}
      <div className="cadre-rangee">
        {barreLaterale && <BarreLaterale etat={etat} actions={actions} />}
        <main className="cadre-principal">
          {tel && entree.afficherBarreContextuelle && <BarreContextuelle etat={etat} actions={actions} />}
          <div ref={zoneEcran} className="cadre-ecran">
            {children}
          </div>
        </main>
      </div>
      {etat.plusOuvert && <MenuPlus etat={etat} actions={actions} />}
      {tel && barreInferieureVisible(entree, etat.vueModule, etat.clavierOuvert) && <BarreInferieure etat={etat} actions={actions} />}
    </div>
  );
}
