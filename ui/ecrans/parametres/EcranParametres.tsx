// Settings screen ("Paramètres"): organisation identity printed on documents, logo / signature /
// stamp images, document orientation defaults, form display, encrypted backups and example data.
// Offered only to roles that may manage settings, never on a collaborator's browser. The screen
// holds what its sections share: the message line, the busy state and the identity being saved.
import { useEffect, useRef, useState, type FormEvent, type MouseEvent, type ReactNode } from "react";
import type { ResultatRestauration } from "../../socle/donnees/db";
import type { Structure } from "../../socle/registres/structure";
import type { ReglagesFormulaire } from "../../socle/shell/affichage";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";
import { texteErreur } from "../../socle/commun/erreurs";
import type { DecodeurImage } from "./image";
import {
  MESSAGE_IDENTITE,
  champsDepuisStructure,
  enregistrerIdentite,
  erreurIdentite,
  structureDepuisChamps,
  type ChampsIdentite,
} from "./parametres";
import { SectionAffichage } from "./SectionAffichage";
import { SectionIdentite } from "./SectionIdentite";
import { SectionOrientation, type EmplacementOrientation } from "./SectionOrientation";
import { SectionVisuels } from "./SectionVisuels";
import "./parametres.css";

export type { EmplacementOrientation };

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

export function EcranParametres(p: ProprietesParametres) {
  const [champs, setChamps] = useState<ChampsIdentite>(() => champsDepuisStructure(p.structure));
  const [message, setMessage] = useState<Message | null>(null);
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(p.structure);
  const carteMessage = useRef<HTMLDivElement>(null);

  useEffect(() => {
    enCours.current = p.structure;
  }, [p.structure]);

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

  function restauree(r: ResultatRestauration) {
    if (r.structure) {
      enCours.current = r.structure;
      setChamps(champsDepuisStructure(r.structure));
      p.onStructureChange(r.structure);
    }
    p.onDonneesModifiees();
  }

  function allerA(e: MouseEvent<HTMLAnchorElement>, cible: string) {
    // Scroll only: the page address never changes.
    e.preventDefault();
    document.getElementById(cible)?.scrollIntoView?.({ block: "start", behavior: "smooth" });
  }

  return (
    <div className="parametres">
      {p.telephone && (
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

      <SectionIdentite champs={champs} onChamps={setChamps} onEnregistrer={(e) => void enregistrerFormulaire(e)} occupe={occupe} />
      <SectionVisuels
        structure={p.structure}
        enCours={() => enCours.current}
        sauvegarder={sauvegarder}
        occupe={occupe}
        onOccupe={setOccupe}
        onErreur={(texte) => informer(texte, "erreur")}
        decodeurImage={p.decodeurImage}
      />
      <SectionOrientation rendreSelecteurOrientation={p.rendreSelecteurOrientation} onRetablirOrientations={p.onRetablirOrientations} onInformer={informer} />
      <SectionAffichage
        structure={p.structure}
        utilisateur={p.utilisateur}
        compteId={p.compteId}
        telephone={p.telephone}
        occupe={occupe}
        onOccupe={setOccupe}
        onMessage={informer}
        onRestauree={restauree}
        onDonneesModifiees={p.onDonneesModifiees}
        onDialogueSauvegarde={p.onDialogueSauvegarde}
        onReglagesChange={p.onReglagesChange}
      />
    </div>
  );
}
