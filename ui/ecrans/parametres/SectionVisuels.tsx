// Settings section "Visuels A4": logo, signature and stamp images, each imported from a file and
// switched on or off for documents, and the return to hand signing.
import { useId, useRef, type ChangeEvent } from "react";
import type { Structure } from "../../socle/registres/structure";
import { ACCEPT_IMAGES, MESSAGE_IMAGE_ILLISIBLE, preparerImage, type DecodeurImage } from "./image";
import { MESSAGE_IDENTITE, MESSAGE_MANUSCRIT, MESSAGE_VISUEL, VISUELS, avecDrapeau, avecImage, retourManuscrit, type Visuel } from "./parametres";

export interface ProprietesSectionVisuels {
  /** The identity drawn (images and switches). */
  structure: Structure;
  /** The identity as last saved, which each change starts from. */
  enCours: () => Structure;
  /** Saves an identity with its message (false when it failed). */
  sauvegarder: (s: Structure, texte: string) => Promise<boolean>;
  occupe: boolean;
  onOccupe: (occupe: boolean) => void;
  onErreur: (texte: string) => void;
  decodeurImage?: DecodeurImage;
}

export function SectionVisuels(p: ProprietesSectionVisuels) {
  const id = useId();
  const fichiers = useRef<Partial<Record<Visuel["cle"], HTMLInputElement | null>>>({});
  const { occupe } = p;

  async function importer(v: Visuel, e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    e.target.value = "";
    if (!fichier) return;
    let url: string;
    p.onOccupe(true);
    try {
      url = await preparerImage(fichier, p.decodeurImage);
    } catch {
      p.onOccupe(false);
      p.onErreur(MESSAGE_IMAGE_ILLISIBLE);
      return;
    }
    await p.sauvegarder(avecImage(p.enCours(), v, url), MESSAGE_VISUEL);
  }

  return (
    <section id="parametres-visuels" className="carte parametres-section" aria-labelledby={`${id}-visuels`}>
      <h2 id={`${id}-visuels`} className="section-titre">
        Logo, signature et cachet client sur vos documents A4 (UNI-17)
      </h2>
      <div className="parametres-visuels">
        {VISUELS.map((v) => {
          const image = p.structure[v.cle];
          return (
            <div key={v.cle} className="parametres-visuel">
              <button type="button" className="bouton secondaire" disabled={occupe} onClick={() => fichiers.current[v.cle]?.click()}>
                {v.bouton}
              </button>
              <input
                ref={(el) => {
                  fichiers.current[v.cle] = el;
                }}
                type="file"
                accept={ACCEPT_IMAGES}
                className="parametres-fichier"
                aria-hidden="true"
                tabIndex={-1}
                data-visuel={v.cle}
                onChange={(e) => void importer(v, e)}
              />
              <label className="parametres-case">
                <input
                  type="checkbox"
                  checked={p.structure[v.drapeau]}
                  disabled={occupe}
                  onChange={(e) => void p.sauvegarder(avecDrapeau(p.enCours(), v.drapeau, e.target.checked), MESSAGE_IDENTITE)}
                />
                <span>{v.caseACocher}</span>
              </label>
              <div className="parametres-apercu">{image ? <img src={image} alt={v.apercu} /> : <span>Aucun visuel</span>}</div>
            </div>
          );
        })}
      </div>
      <div className="parametres-actions">
        <button type="button" className="bouton secondaire" disabled={occupe} onClick={() => void p.sauvegarder(retourManuscrit(p.enCours()), MESSAGE_MANUSCRIT)}>
          Retour au manuscrit
        </button>
      </div>
    </section>
  );
}
