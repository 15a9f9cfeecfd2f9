// The about screen: the application, its version, the maker's contacts and its identity card.
import { useState, type MouseEvent } from "react";
import { APPLICATION } from "../../socle/commun/constantes";
import { ouvrirAdresseExterne, type ResultatOperation } from "../../socle/commun/adresse-externe";
import { ADRESSE_PORTAIL, EDITEUR, NUMERO_ASSISTANCE } from "./editeur";
import cachet from "./cachet-editeur.svg";
import signature from "./signature-editeur.svg";
import "./aide.css";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

export interface ProprietesEcranAPropos {
  /** Opens an external address; the host command or a separate window by default. */
  onOuvrirAdresse?: (url: string) => Promise<ResultatOperation>;
}

export function EcranAPropos({ onOuvrirAdresse = ouvrirAdresseExterne }: ProprietesEcranAPropos) {
  const [erreur, setErreur] = useState("");

  async function ouvrirPortail(e: MouseEvent) {
    e.preventDefault();
    setErreur("");
    const r = await onOuvrirAdresse(ADRESSE_PORTAIL);
    if (!r.ok) setErreur(r.message);
  }

  return (
    <div className="apropos-ecran">
      {erreur && (
        <BandeauMessage genre="erreur" onFermer={() => setErreur("")}>
          {erreur}
        </BandeauMessage>
      )}
      <section className="carte apropos-tete">
        <div className="apropos-logos">
          <img src="/favicon.svg" alt={`Logo ZIV ${APPLICATION.nom}`} width={56} height={56} />
          <img className="apropos-logo-editeur" src="/medias/logos/logo-nidora-ziv.svg" alt="Logo officiel KALIXO" width={160} height={40} />
        </div>
        <div>
          <h1 className="ecran-titre">À propos — {APPLICATION.nom}</h1>
          <p className="apropos-version">{`Version publique ${APPLICATION.version}`}</p>
        </div>
      </section>

      <section className="carte apropos-infos">
        <p className="apropos-finalite">{APPLICATION.finalite}</p>
        <ul className="apropos-contacts">
          <li>{`Version publique : ${APPLICATION.version}`}</li>
          <li>
            Assistance WhatsApp : <span className="aide-numero">{NUMERO_ASSISTANCE}</span>
          </li>
          <li>
            <span>Portail officiel : </span>
            <a href={ADRESSE_PORTAIL} target="_blank" rel="noopener noreferrer" onClick={ouvrirPortail}>
              {ADRESSE_PORTAIL}
            </a>
          </li>
        </ul>
      </section>

      <section className="carte apropos-editeur" aria-labelledby="apropos-editeur-titre">
        <h2 id="apropos-editeur-titre" className="section-titre">
          Éditeur officiel
        </h2>
        <p className="apropos-mention">{EDITEUR.mention}</p>
        <p className="apropos-signataire">{EDITEUR.signataire}</p>
        <div className="apropos-visa">
          <img src={signature} alt="Signature de l'éditeur" width={180} height={68} />
          <img src={cachet} alt="Cachet rond de l'éditeur" width={104} height={104} />
        </div>
        <p className="apropos-nom">{EDITEUR.nomSignataire}</p>
      </section>
    </div>
  );
}
