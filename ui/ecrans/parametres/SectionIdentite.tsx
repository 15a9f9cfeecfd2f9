// Settings section "Identité": the organisation's identity printed on documents, saved by its button.
import { useId, type FormEvent } from "react";
import { paysParCode } from "../../socle/registres/structure";
import { PAYS, choisirPays, libellePays, type ChampsIdentite } from "./parametres";

export interface ProprietesSectionIdentite {
  champs: ChampsIdentite;
  onChamps: (maj: (c: ChampsIdentite) => ChampsIdentite) => void;
  onEnregistrer: (e: FormEvent) => void;
  occupe: boolean;
}

export function SectionIdentite({ champs, onChamps, onEnregistrer, occupe }: ProprietesSectionIdentite) {
  const id = useId();
  const champ = (cle: keyof ChampsIdentite, valeur: string) => onChamps((c) => ({ ...c, [cle]: valeur }));
  return (
    <section id="parametres-identite" className="carte parametres-section" aria-labelledby={`${id}-identite`}>
      <h2 id={`${id}-identite`} className="section-titre">
        Identité de votre entreprise et documents A4
      </h2>
      <form className="parametres-formulaire" onSubmit={onEnregistrer} noValidate>
        <div className="champ">
          <label htmlFor={`${id}-nom`}>
            Entreprise <span aria-hidden="true">*</span>
          </label>
          <input id={`${id}-nom`} value={champs.nomOrganisme} onChange={(e) => champ("nomOrganisme", e.target.value)} />
        </div>
        <div className="champ parametres-deux">
          <label htmlFor={`${id}-pays`}>Pays & devise</label>
          <select id={`${id}-pays`} value={paysParCode(champs.paysCode).code} onChange={(e) => onChamps((c) => choisirPays(c, e.target.value))}>
            {PAYS.map((pays) => (
              <option key={pays.code} value={pays.code}>
                {libellePays(pays)}
              </option>
            ))}
          </select>
        </div>
        <div className="champ">
          <label htmlFor={`${id}-ville`}>Ville signature</label>
          <input id={`${id}-ville`} value={champs.villeSignature} onChange={(e) => champ("villeSignature", e.target.value)} />
        </div>
        <div className="champ">
          <label htmlFor={`${id}-fonction`}>Fonction</label>
          <input id={`${id}-fonction`} value={champs.signataireFonction} onChange={(e) => champ("signataireFonction", e.target.value)} />
        </div>
        <div className="champ">
          <label htmlFor={`${id}-signataire`}>Signataire</label>
          <input id={`${id}-signataire`} value={champs.signataireNom} onChange={(e) => champ("signataireNom", e.target.value)} />
        </div>
        <div className="champ parametres-large">
          <label htmlFor={`${id}-mentions`}>Mentions en-tête A4</label>
          <textarea id={`${id}-mentions`} rows={3} value={champs.mentionsDroite} onChange={(e) => champ("mentionsDroite", e.target.value)} />
        </div>
        <div className="parametres-actions parametres-large">
          <button type="submit" className="bouton primaire" disabled={occupe}>
            Enregistrer l'identité
          </button>
        </div>
      </form>
    </section>
  );
}
