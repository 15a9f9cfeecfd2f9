// The side bar (tablets and desktops), the bottom bar and the context bar (phones).
import { Icone } from "../commun/Icone";
import { demanderRetour } from "../commun/retour";
import { CATALOGUE, nomCourtModule } from "../registres/catalogue";
import type { EtatCadre, ProprietesCadre } from "./cadre-types";
import { ECRAN_ACCUEIL, ECRAN_MODULE, entreeEcran, type EntreeEcran, type VueModule } from "./ecran";
import { entreesRegistre } from "./Menus";

/** The registry entry of the screen shown; an unknown id reads as the first entry (home). */
export function entreeCourante(etat: Pick<EtatCadre, "ecrans" | "ecran">): EntreeEcran {
  return entreeEcran(etat.ecrans, etat.ecran) ?? etat.ecrans[0];
}

export function BarreLaterale({ etat, actions }: ProprietesCadre) {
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
        {bouton(ECRAN_ACCUEIL, "Accueil", "accueil", etat.ecran === ECRAN_ACCUEIL, () => actions.ouvrirEcran(ECRAN_ACCUEIL, true))}
      </ul>
      <ul className="lateral-groupe">
        {CATALOGUE.map((m) =>
          bouton(m.id, court ? nomCourtModule(m) : m.nom, m.icone, etat.ecran === ECRAN_MODULE && etat.moduleId === m.id, () => actions.ouvrirModule(m.id), m.nom),
        )}
      </ul>
      <ul className="lateral-groupe">{entreesRegistre(etat, actions, "barreLaterale").map((e) => bouton(e.cle, e.libelle, e.icone, e.actif === true, e.action))}</ul>
    </nav>
  );
}

/** Hidden on screens without it, on module forms and sheets, and while the keyboard is open. */
export function barreInferieureVisible(entree: EntreeEcran, vue: VueModule, clavier: boolean): boolean {
  if (!entree.afficherBarreInferieure) return false;
  if (entree.ecran === ECRAN_MODULE && vue !== "liste") return false;
  return !clavier;
}

export function BarreInferieure({ etat, actions }: ProprietesCadre) {
  return (
    <nav className="barre-inferieure" aria-label="Navigation mobile">
      {CATALOGUE.slice(0, 3).map((m) => {
        const actif = etat.ecran === ECRAN_MODULE && etat.moduleId === m.id;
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

export function BarreContextuelle({ etat, actions }: ProprietesCadre) {
  const d = entreeCourante(etat);
  return (
    <div className="barre-contextuelle non-imprimable">
      <button type="button" className="contexte-bouton" onClick={demanderRetour}>
        <Icone nom="chevron-gauche" />
        <span>Retour</span>
      </button>
      <span className="contexte-titre">{d.titreDefaut}</span>
      {d.afficherBoutonAccueil ? (
        <button type="button" className="contexte-bouton" onClick={() => actions.ouvrirEcran(ECRAN_ACCUEIL, true)}>
          <Icone nom="accueil" />
          <span>Accueil</span>
        </button>
      ) : (
        <span className="contexte-vide" />
      )}
    </div>
  );
}
