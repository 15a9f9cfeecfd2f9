// Form display density, kept per account and layout: field height and label spacing, applied to
// the page at once, with their sliders and a sample field.
import { useEffect, useId, useState } from "react";
import {
  appliquerVariablesDensite,
  BORNES_ESPACEMENT,
  BORNES_HAUTEUR,
  chargerReglages,
  enregistrerReglages,
  reglagesParDefaut,
  type ReglagesFormulaire,
} from "../../socle/shell/affichage";
import { libelleEcart, libelleHauteur, texteExemple } from "./parametres";

export interface Densite {
  reglages: ReglagesFormulaire;
  /** Stores, applies and reports new settings. */
  changer: (r: ReglagesFormulaire) => void;
  /** Back to the layout's defaults. */
  retablir: () => void;
}

export function useDensite(telephone: boolean, compteId: string | null | undefined, onReglagesChange?: (r: ReglagesFormulaire) => void): Densite {
  const [reglages, setReglages] = useState<ReglagesFormulaire>(() => chargerReglages(telephone, compteId));
  useEffect(() => {
    setReglages(chargerReglages(telephone, compteId));
  }, [telephone, compteId]);

  function changer(r: ReglagesFormulaire) {
    const propres = enregistrerReglages(r, telephone, compteId);
    appliquerVariablesDensite(propres);
    setReglages(propres);
    onReglagesChange?.(propres);
  }
  return { reglages, changer, retablir: () => changer(reglagesParDefaut(telephone)) };
}

export function CurseursDensite({ densite, telephone }: { densite: Densite; telephone: boolean }) {
  const id = useId();
  const { reglages, changer } = densite;
  return (
    <>
      <div className="parametres-curseurs">
        <div className="parametres-curseur">
          <label htmlFor={`${id}-hauteur`}>{libelleHauteur(reglages.hauteurChampPx, telephone)}</label>
          <input
            id={`${id}-hauteur`}
            type="range"
            min={BORNES_HAUTEUR.min}
            max={BORNES_HAUTEUR.max}
            step={1}
            value={reglages.hauteurChampPx}
            onChange={(e) => changer({ ...reglages, hauteurChampPx: Number(e.target.value) })}
          />
        </div>
        <div className="parametres-curseur">
          <label htmlFor={`${id}-ecart`}>{libelleEcart(reglages.espacementLibellePx, telephone)}</label>
          <input
            id={`${id}-ecart`}
            type="range"
            min={BORNES_ESPACEMENT.min}
            max={BORNES_ESPACEMENT.max}
            step={1}
            value={reglages.espacementLibellePx}
            onChange={(e) => changer({ ...reglages, espacementLibellePx: Number(e.target.value) })}
          />
        </div>
      </div>
      <p className="parametres-note">Aperçu immédiat (mémorisé pour votre compte)</p>
      <div className="champ parametres-exemple">
        <label htmlFor={`${id}-exemple`}>Exemple de libellé</label>
        <input id={`${id}-exemple`} readOnly value={texteExemple(telephone)} />
      </div>
    </>
  );
}
