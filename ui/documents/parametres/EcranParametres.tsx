// Settings screen ("Paramètres"): organisation identity printed on documents, logo / signature /
// stamp images, document orientation defaults, form display, encrypted backups and example data.
// Offered only to roles that may manage settings, never on a collaborator's browser.
import { Fragment, useEffect, useId, useRef, useState, type ChangeEvent, type FormEvent, type MouseEvent, type ReactNode } from "react";
import { SauvegardeChiffree } from "../../access/sauvegarde/SauvegardeChiffree";
import { chargerExemples, effacerExemples, type ResultatRestauration } from "../../engine/donnees/db";
import { paysParCode, type Structure } from "../../engine/registres/structure";
import {
  BORNES_ESPACEMENT,
  BORNES_HAUTEUR,
  chargerReglages,
  enregistrerReglages,
  reglagesParDefaut,
  type ReglagesFormulaire,
} from "../../engine/shell/affichage";
import { ACCEPT_IMAGES, MESSAGE_IMAGE_ILLISIBLE, preparerImage, type DecodeurImage } from "./image";
import {
  MESSAGE_IDENTITE,
  MESSAGE_MANUSCRIT,
  MESSAGE_ORIENTATIONS_RETABLIES,
  MESSAGE_VISUEL,
  PAYS,
  SELECTEURS_ORIENTATION,
  VISUELS,
  avecDrapeau,
  avecImage,
  champsDepuisStructure,
  choisirPays,
  enregistrerIdentite,
  erreurIdentite,
  libelleEcart,
  libelleHauteur,
  libelleOrientation,
  libellePays,
  libelleRetablirAffichage,
  retourManuscrit,
  structureDepuisChamps,
  texteExemple,
  type ChampsIdentite,
  type Orientation,
  type TypeOrientation,
  type Visuel,
} from "./parametres";
import "./parametres.css";
import { BandeauMessage } from "../../engine/commun/BandeauMessage";

/** What the settings screen hands to each document orientation selector it shows. */
export interface EmplacementOrientation {
  type: TypeOrientation;
  titre: string;
  /** Called by the selector once it has stored the orientation the user chose. */
  onChoisie: (orientation: Orientation) => void;
}

export interface ProprietesParametres {
  /** The identity in use. */
  structure: Structure;
  /** Identifier of the signed-in account (journal author). */
  utilisateur: string;
  /** Account whose form display settings are kept. */
  compteId?: string | null;
  /** Phone layout. */
  telephone: boolean;
  /** Replaces the identity in memory (after a save or a restore). */
  onStructureChange: (structure: Structure) => void;
  /** After every identity save: one exchange cycle when the LAN server runs. */
  onParametresEnregistres?: (structure: Structure) => void;
  /** Records changed (examples, restore): refresh the home counts. */
  onDonneesModifiees: () => void;
  /** The backup dialogue's close function while it is open, null once closed (back request). */
  onDialogueSauvegarde?: (fermer: (() => void) | null) => void;
  /** Draws one document orientation selector (fiche, liste, vierge, in this order). */
  rendreSelecteurOrientation?: (emplacement: EmplacementOrientation) => ReactNode;
  /** Resets the orientation memory to the recommended values. */
  onRetablirOrientations?: () => void;
  /** Form display settings changed (already applied and stored). */
  onReglagesChange?: (reglages: ReglagesFormulaire) => void;
  /** Image decoder; the browser's own by default. */
  decodeurImage?: DecodeurImage;
}

interface Message {
  texte: string;
  genre: "info" | "erreur";
}

const ANCRES = [
  { id: "parametres-identite", libelle: "Identité" },
  { id: "parametres-visuels", libelle: "Visuels A4" },
  { id: "parametres-orientation", libelle: "Orientation" },
  { id: "parametres-affichage", libelle: "Affichage" },
] as const;

function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

function appliquerVariables(r: ReglagesFormulaire): void {
  const racine = document.documentElement.style;
  racine.setProperty("--hauteur-champ", `${r.hauteurChampPx}px`);
  racine.setProperty("--espacement-libelle", `${r.espacementLibellePx}px`);
}

export function EcranParametres(p: ProprietesParametres) {
  const id = useId();
  const [champs, setChamps] = useState<ChampsIdentite>(() => champsDepuisStructure(p.structure));
  const [message, setMessage] = useState<Message | null>(null);
  const [occupe, setOccupe] = useState(false);
  const [reglages, setReglages] = useState<ReglagesFormulaire>(() => chargerReglages(p.telephone, p.compteId));
  const [generationOrientation, setGenerationOrientation] = useState(0);
  const enCours = useRef(p.structure);
  const carteMessage = useRef<HTMLDivElement>(null);
  const fichiers = useRef<Partial<Record<Visuel["cle"], HTMLInputElement | null>>>({});

  useEffect(() => {
    enCours.current = p.structure;
  }, [p.structure]);

  useEffect(() => {
    setReglages(chargerReglages(p.telephone, p.compteId));
  }, [p.telephone, p.compteId]);

  useEffect(() => {
    if (message) carteMessage.current?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
  }, [message]);

  function informer(texte: string, genre: Message["genre"] = "info") {
    setMessage({ texte, genre });
  }

  /** Save identity: stored and journaled, then in memory, the message, and the exchange cycle. */
  async function sauvegarder(s: Structure, texte: string): Promise<boolean> {
    setOccupe(true);
    try {
      await enregistrerIdentite(s, p.utilisateur);
    } catch (e) {
      informer(`Enregistrement des paramètres impossible : ${texteErreur(e)}`, "erreur");
      return false;
    } finally {
      setOccupe(false);
    }
    enCours.current = s;
    p.onStructureChange(s);
    informer(texte);
    p.onParametresEnregistres?.(s);
    return true;
  }

  async function enregistrerFormulaire(e: FormEvent) {
    e.preventDefault();
    const faute = erreurIdentite(champs);
    if (faute) {
      informer(faute, "erreur");
      return;
    }
    const s = structureDepuisChamps(enCours.current, champs);
    if (await sauvegarder(s, MESSAGE_IDENTITE)) setChamps(champsDepuisStructure(s));
  }

  async function importer(v: Visuel, e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    e.target.value = "";
    if (!fichier) return;
    let url: string;
    setOccupe(true);
    try {
      url = await preparerImage(fichier, p.decodeurImage);
    } catch {
      setOccupe(false);
      informer(MESSAGE_IMAGE_ILLISIBLE, "erreur");
      return;
    }
    await sauvegarder(avecImage(enCours.current, v, url), MESSAGE_VISUEL);
  }

  function restauree(r: ResultatRestauration) {
    if (r.structure) {
      enCours.current = r.structure;
      setChamps(champsDepuisStructure(r.structure));
      p.onStructureChange(r.structure);
    }
    p.onDonneesModifiees();
  }

  function changerReglages(r: ReglagesFormulaire) {
    const propres = enregistrerReglages(r, p.telephone, p.compteId);
    appliquerVariables(propres);
    setReglages(propres);
    p.onReglagesChange?.(propres);
  }

  async function exemples(generer: boolean) {
    setOccupe(true);
    try {
      const n = generer ? await chargerExemples(p.utilisateur) : await effacerExemples(p.utilisateur);
      informer(generer ? `${n} exemples créés.` : `${n} exemples supprimés (vos fiches réelles sont préservées).`);
    } catch (e) {
      informer(`Opération sur les exemples impossible : ${texteErreur(e)}`, "erreur");
    } finally {
      setOccupe(false);
      p.onDonneesModifiees();
    }
  }

  function allerA(e: MouseEvent<HTMLAnchorElement>, cible: string) {
    // Scroll only: the page address never changes.
    e.preventDefault();
    document.getElementById(cible)?.scrollIntoView?.({ block: "start", behavior: "smooth" });
  }

  const tel = p.telephone;
  const champ = (cle: keyof ChampsIdentite, valeur: string) => setChamps((c) => ({ ...c, [cle]: valeur }));

  return (
    <div className="parametres">
      {tel && (
        <nav className="parametres-ancres" aria-label="Sections des paramètres">
          {ANCRES.map((a) => (
            <a key={a.id} href={`#${a.id}`} onClick={(e) => allerA(e, a.id)}>
              {a.libelle}
            </a>
          ))}
        </nav>
      )}

      {message && (
        <BandeauMessage ref={carteMessage} genre={message.genre} classe="parametres-message" onFermer={() => setMessage(null)}>
          {message.texte}
        </BandeauMessage>
      )}

      <section id="parametres-identite" className="carte parametres-section" aria-labelledby={`${id}-identite`}>
        <h2 id={`${id}-identite`} className="section-titre">
          Identité de votre entreprise et documents A4
        </h2>
        <form className="parametres-formulaire" onSubmit={enregistrerFormulaire} noValidate>
          <div className="champ">
            <label htmlFor={`${id}-nom`}>
              Entreprise <span aria-hidden="true">*</span>
            </label>
            <input id={`${id}-nom`} value={champs.nomOrganisme} onChange={(e) => champ("nomOrganisme", e.target.value)} />
          </div>
          <div className="champ parametres-deux">
            <label htmlFor={`${id}-pays`}>Pays & devise</label>
            <select
              id={`${id}-pays`}
              value={paysParCode(champs.paysCode).code}
              onChange={(e) => setChamps((c) => choisirPays(c, e.target.value))}
            >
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
            <textarea
              id={`${id}-mentions`}
              rows={3}
              value={champs.mentionsDroite}
              onChange={(e) => champ("mentionsDroite", e.target.value)}
            />
          </div>
          <div className="parametres-actions parametres-large">
            <button type="submit" className="bouton primaire" disabled={occupe}>
              Enregistrer l'identité
            </button>
          </div>
        </form>
      </section>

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
                    onChange={(e) => void sauvegarder(avecDrapeau(enCours.current, v.drapeau, e.target.checked), MESSAGE_IDENTITE)}
                  />
                  <span>{v.caseACocher}</span>
                </label>
                <div className="parametres-apercu">{image ? <img src={image} alt={v.apercu} /> : <span>Aucun visuel</span>}</div>
              </div>
            );
          })}
        </div>
        <div className="parametres-actions">
          <button
            type="button"
            className="bouton secondaire"
            disabled={occupe}
            onClick={() => void sauvegarder(retourManuscrit(enCours.current), MESSAGE_MANUSCRIT)}
          >
            Retour au manuscrit
          </button>
        </div>
      </section>

      <section id="parametres-orientation" className="carte parametres-section" aria-labelledby={`${id}-orientation`}>
        <h2 id={`${id}-orientation`} className="section-titre">
          Orientation par défaut des impressions et exports PDF
        </h2>
        <p className="parametres-note">
          Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi
          la modifier à tout moment juste avant d'imprimer ou d'exporter.
        </p>
        {p.rendreSelecteurOrientation && (
          <div className="parametres-orientations">
            {SELECTEURS_ORIENTATION.map((s) => (
              <Fragment key={`${s.type}-${generationOrientation}`}>
                {p.rendreSelecteurOrientation!({
                  type: s.type,
                  titre: s.titre,
                  onChoisie: (o) => informer(s.message(libelleOrientation(o))),
                })}
              </Fragment>
            ))}
          </div>
        )}
        {p.onRetablirOrientations && (
          <div className="parametres-actions">
            <button
              type="button"
              className="bouton secondaire"
              onClick={() => {
                p.onRetablirOrientations!();
                setGenerationOrientation((g) => g + 1);
                informer(MESSAGE_ORIENTATIONS_RETABLIES);
              }}
            >
              Rétablir les recommandations (Portrait / Paysage)
            </button>
          </div>
        )}
      </section>

      <section id="parametres-affichage" className="carte parametres-section" aria-labelledby={`${id}-affichage`}>
        <h2 id={`${id}-affichage`} className="section-titre">
          Affichage des formulaires, sauvegardes chiffrées et exemples
        </h2>
        <div className="parametres-curseurs">
          <div className="parametres-curseur">
            <label htmlFor={`${id}-hauteur`}>{libelleHauteur(reglages.hauteurChampPx, tel)}</label>
            <input
              id={`${id}-hauteur`}
              type="range"
              min={BORNES_HAUTEUR.min}
              max={BORNES_HAUTEUR.max}
              step={1}
              value={reglages.hauteurChampPx}
              onChange={(e) => changerReglages({ ...reglages, hauteurChampPx: Number(e.target.value) })}
            />
          </div>
          <div className="parametres-curseur">
            <label htmlFor={`${id}-ecart`}>{libelleEcart(reglages.espacementLibellePx, tel)}</label>
            <input
              id={`${id}-ecart`}
              type="range"
              min={BORNES_ESPACEMENT.min}
              max={BORNES_ESPACEMENT.max}
              step={1}
              value={reglages.espacementLibellePx}
              onChange={(e) => changerReglages({ ...reglages, espacementLibellePx: Number(e.target.value) })}
            />
          </div>
        </div>
        <p className="parametres-note">Aperçu immédiat (mémorisé pour votre compte)</p>
        <div className="champ parametres-exemple">
          <label htmlFor={`${id}-exemple`}>Exemple de libellé</label>
          <input id={`${id}-exemple`} readOnly value={texteExemple(tel)} />
        </div>
        <div className="parametres-actions">
          <div className="parametres-groupe">
            <button type="button" className="bouton secondaire" onClick={() => changerReglages(reglagesParDefaut(tel))}>
              {libelleRetablirAffichage(tel)}
            </button>
          </div>
          <div className="parametres-groupe">
            <SauvegardeChiffree
              structure={p.structure}
              utilisateur={p.utilisateur}
              onMessage={informer}
              onRestauree={restauree}
              onDialogueChange={p.onDialogueSauvegarde}
            />
          </div>
          <div className="parametres-groupe">
            <button type="button" className="bouton secondaire" disabled={occupe} onClick={() => void exemples(true)}>
              Générer des exemples
            </button>
            <button type="button" className="bouton destructif" disabled={occupe} onClick={() => void exemples(false)}>
              Effacer les exemples
            </button>
          </div>
        </div>
      </section>
    </div>
  );
}
