// Preview of a module certificate or of the final diploma, and its PDF.
import { useEffect, useId, useRef, useState } from "react";
import { APPLICATION } from "../../socle/commun/constantes";
import { Modale } from "../../socle/commun/Modale";
import {
  MESSAGE_TITRE_GENERE,
  NOM_DIALOGUE_TITRE,
  enonceApercu,
  intitule,
  telechargerTitre,
  titreDialogue,
  type TitreOfficiel,
} from "./certificat";
import { CACHET_EMETTEUR_SVG, EMETTEUR, LOGO_EMETTEUR_SVG, SIGNATURE_EMETTEUR_SVG, adresseSvg } from "./emetteur";

export interface ProprietesApercuTitre {
  titre: TitreOfficiel;
  onFermer: () => void;
  /** The outcome of the download, for the screen's message card too. */
  onMessage?: (texte: string, genre: "info" | "erreur") => void;
}

const IMAGES = {
  logo: adresseSvg(LOGO_EMETTEUR_SVG),
  signature: adresseSvg(SIGNATURE_EMETTEUR_SVG),
  cachet: adresseSvg(CACHET_EMETTEUR_SVG),
};

export function ApercuTitre({ titre: t, onFermer, onMessage }: ProprietesApercuTitre) {
  const id = useId();
  const [occupe, setOccupe] = useState(false);
  const [etat, setEtat] = useState<{ texte: string; genre: "info" | "erreur" } | null>(null);
  const telecharger = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    telecharger.current?.focus();
  }, []);

  async function generer() {
    setOccupe(true);
    try {
      const r = await telechargerTitre(t);
      const texte = r.message || MESSAGE_TITRE_GENERE;
      const genre = r.ok ? "info" : "erreur";
      setEtat({ texte, genre });
      onMessage?.(texte, genre);
    } catch (e) {
      const texte = `Génération du PDF impossible : ${e instanceof Error ? e.message : String(e)}`;
      setEtat({ texte, genre: "erreur" });
      onMessage?.(texte, "erreur");
    } finally {
      setOccupe(false);
    }
  }

  return (
    <Modale
      nom={NOM_DIALOGUE_TITRE}
      titre={titreDialogue(t)}
      idTitre={`${id}-titre`}
      classe="formation-titre"
      onFermer={onFermer}
      occupe={occupe}
      actions={
        <>
          <button type="button" className="bouton secondaire" disabled={occupe} onClick={onFermer}>
            Fermer
          </button>
          <button ref={telecharger} type="button" className="bouton primaire" disabled={occupe} aria-busy={occupe} onClick={() => void generer()}>
            Télécharger en PDF officiel
          </button>
        </>
      }
    >
      <article className="formation-feuille" aria-labelledby={`${id}-titre`}>
        <div className="formation-bande" aria-hidden="true">
          <span />
          <span />
        </div>
        <div className="formation-feuille-tete">
          <div className="formation-emetteur">
            <strong>{EMETTEUR.nom}</strong>
            {EMETTEUR.lignesContact.map((l) => (
              <span key={l}>{l}</span>
            ))}
          </div>
          <img className="formation-logo" src={IMAGES.logo} alt={`Logo ${EMETTEUR.nom}`} />
          <div className="formation-reference">
            <strong>Réf. : {t.reference}</strong>
            <span>Réussite : {t.dateReussite}</span>
            <span>Délivré le : {t.dateDelivrance}</span>
          </div>
        </div>
        <div className="formation-filets" aria-hidden="true" />
        <p className="formation-intitule">{intitule(t)}</p>
        <p className="formation-decerne">Décerné à</p>
        <p className="formation-apprenant">{t.apprenant}</p>
        <p className="formation-enonce">{enonceApercu(t)}</p>
        <div className="formation-signature">
          <span className="formation-fait">
            Fait à {EMETTEUR.villeSignature}, le {t.dateDelivrance}
          </span>
          <span className="formation-pour">POUR {EMETTEUR.nom}</span>
          <span className="formation-signataire">{EMETTEUR.signataireTitre}</span>
          <div className="formation-visuels">
            <img src={IMAGES.signature} alt="Signature de l'émetteur" />
            <img src={IMAGES.cachet} alt="Cachet de l'émetteur" />
          </div>
          <span className="formation-nom-signataire">{EMETTEUR.signataireNom}</span>
        </div>
        <p className="formation-pied">
          {APPLICATION.nom} (v{APPLICATION.version}) · Réf. {t.reference}
        </p>
      </article>
      {etat && (
        <p className={`formation-etat ${etat.genre}`} role={etat.genre === "erreur" ? "alert" : "status"}>
          {etat.texte}
        </p>
      )}
    </Modale>
  );
}
