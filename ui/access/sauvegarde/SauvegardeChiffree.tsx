// The two backup actions of the settings screen and their pass-phrase dialogue.
// "Exporter sauvegarde AES-256-GCM" opens the dialogue in export mode, where the pass phrase is
// typed twice; "Restaurer sauvegarde" opens a file chooser, then the dialogue in restore mode with
// the file's text held aside: once the file is decrypted, the dialogue says how many records the
// restore replaces and writes only on "Restaurer".
import { useCallback, useEffect, useId, useRef, useState, type ChangeEvent, type FormEvent } from "react";
import type { ResultatRestauration } from "../../socle/donnees/db";
import type { Structure } from "../../socle/registres/structure";
import { enregistrerFichier } from "../../socle/commun/enregistrer-fichier";
import { lireTexteBorne } from "../../socle/commun/fichier-importe";
import { ETAPES_RETOUR, useRetour } from "../../socle/commun/retour";
import { Modale } from "../../socle/commun/Modale";
import {
  ACCEPT_SAUVEGARDE,
  MESSAGE_ECHEC_SAUVEGARDE,
  MESSAGE_PHRASE_COURTE,
  MESSAGE_PHRASES_DIFFERENTES,
  MESSAGE_RESTAURATION_INVALIDE,
  TYPE_MEDIA_SAUVEGARDE,
  appliquerRestauration,
  contenuBase64,
  creerSauvegarde,
  messageConfirmationRestauration,
  messageRestauration,
  phraseTropCourte,
  preparerRestauration,
  type ApercuRestauration,
} from "./sauvegarde";
import "./sauvegarde.css";
import { messageErreur } from "../../socle/commun/erreurs";

export type ModeDialogue = "export" | "import";

interface DialogueOuvert {
  mode: ModeDialogue;
  phrase: string;
  /** Export: the pass phrase typed a second time. */
  confirmation: string;
  erreur: string;
  texteFichier: string;
  occupe: boolean;
  /** Restore: the decrypted file and its counts, waiting for "Restaurer" or "Annuler". */
  apercu: ApercuRestauration | null;
}

export const TITRES_DIALOGUE: Record<ModeDialogue, string> = {
  export: "Exporter une sauvegarde chiffrée",
  import: "Restaurer une sauvegarde chiffrée",
};
const BOUTONS_DIALOGUE: Record<ModeDialogue, string> = {
  export: "Chiffrer et enregistrer",
  import: "Déchiffrer et restaurer",
};
export const EXPLICATION_DIALOGUE =
  "Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.";

export interface ProprietesSauvegardeChiffree {
  /** The settings in use: they go into the backup. */
  structure: Structure;
  /** Identifier of the signed-in account, for the journal ("proprietaire" when empty). */
  utilisateur: string;
  /** An outcome for the settings screen's message line. */
  onMessage: (texte: string, genre: "info" | "erreur") => void;
  /** After a successful restore: apply `r.structure` when present and refresh the home counts. */
  onRestauree: (r: ResultatRestauration) => void;
  /**
   * Reports a function that closes the dialogue while it is open, and null once it is closed,
   * so that the application's back request can close it.
   */
  onDialogueChange?: (fermer: (() => void) | null) => void;
}

export function SauvegardeChiffree(p: ProprietesSauvegardeChiffree) {
  const [dialogue, setDialogue] = useState<DialogueOuvert | null>(null);
  const fichier = useRef<HTMLInputElement>(null);
  const champ = useRef<HTMLInputElement>(null);
  const occupe = useRef(false);
  const id = useId();

  const fermer = useCallback(() => {
    if (occupe.current) return;
    setDialogue(null);
  }, []);

  const ouvert = dialogue !== null;
  const { onDialogueChange } = p;
  useEffect(() => {
    onDialogueChange?.(ouvert ? fermer : null);
  }, [ouvert, fermer, onDialogueChange]);
  useEffect(() => () => onDialogueChange?.(null), [onDialogueChange]);
  // The shell's back request closes the dialogue (while it works, the dialogue stays and the step is taken).
  useRetour(ETAPES_RETOUR.phraseSecrete, ouvert, () => {
    fermer();
    return true;
  });

  useEffect(() => {
    if (ouvert) champ.current?.focus();
  }, [ouvert, dialogue?.mode]);

  function ouvrir(mode: ModeDialogue, texteFichier = "") {
    setDialogue({ mode, phrase: "", confirmation: "", erreur: "", texteFichier, occupe: false, apercu: null });
  }

  async function choisirFichier(e: ChangeEvent<HTMLInputElement>) {
    const choisi = e.target.files?.[0];
    // Reset at once, so that picking the same file again fires a new change.
    e.target.value = "";
    if (!choisi) return;
    try {
      const texte = await lireTexteBorne(choisi);
      if (texte === null) {
        p.onMessage(MESSAGE_RESTAURATION_INVALIDE, "erreur");
        return;
      }
      ouvrir("import", texte);
    } catch (err) {
      p.onMessage(`Lecture du fichier impossible : ${messageErreur(err) || choisi.name}`, "erreur");
    }
  }

  function modifier(suite: Partial<DialogueOuvert>) {
    setDialogue((d) => (d ? { ...d, ...suite } : d));
  }

  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (!dialogue || occupe.current) return;
    const { mode, phrase, confirmation, texteFichier, apercu } = dialogue;
    if (apercu) {
      await restaurer(apercu);
      return;
    }
    if (phraseTropCourte(phrase)) {
      modifier({ erreur: MESSAGE_PHRASE_COURTE });
      return;
    }
    if (mode === "export" && confirmation !== phrase) {
      modifier({ erreur: MESSAGE_PHRASES_DIFFERENTES });
      return;
    }
    occupe.current = true;
    modifier({ occupe: true, erreur: "" });
    try {
      if (mode === "export") {
        let cree;
        try {
          cree = await creerSauvegarde(phrase, p.structure);
        } catch (err) {
          modifier({ erreur: messageErreur(err) || MESSAGE_ECHEC_SAUVEGARDE, occupe: false });
          return;
        }
        const r = await enregistrerFichier({
          nomFichier: cree.nomFichier,
          typeMedia: TYPE_MEDIA_SAUVEGARDE,
          contenuBase64: contenuBase64(cree.octets),
          ouvrirApres: false,
        });
        setDialogue(null);
        p.onMessage(r.ok ? `Sauvegarde chiffrée AES-256-GCM créée. ${r.message}` : r.message, r.ok ? "info" : "erreur");
      } else {
        // Decrypted and counted; nothing is written before "Restaurer".
        let a: ApercuRestauration;
        try {
          a = await preparerRestauration(texteFichier, phrase);
        } catch {
          modifier({ erreur: MESSAGE_RESTAURATION_INVALIDE, occupe: false });
          return;
        }
        modifier({ apercu: a, occupe: false, erreur: "" });
      }
    } finally {
      occupe.current = false;
    }
  }

  async function restaurer(a: ApercuRestauration) {
    occupe.current = true;
    modifier({ occupe: true, erreur: "" });
    try {
      let r: ResultatRestauration;
      try {
        r = await appliquerRestauration(a.contenu, p.utilisateur);
      } catch {
        modifier({ erreur: MESSAGE_RESTAURATION_INVALIDE, occupe: false });
        return;
      }
      p.onRestauree(r);
      setDialogue(null);
      p.onMessage(messageRestauration(r), "info");
    } finally {
      occupe.current = false;
    }
  }

  return (
    <>
      <button type="button" className="bouton secondaire" onClick={() => ouvrir("export")}>
        Exporter sauvegarde AES-256-GCM
      </button>
      <button type="button" className="bouton secondaire" onClick={() => fichier.current?.click()}>
        Restaurer sauvegarde
      </button>
      <input
        ref={fichier}
        type="file"
        accept={ACCEPT_SAUVEGARDE}
        className="sauvegarde-fichier"
        aria-hidden="true"
        tabIndex={-1}
        onChange={choisirFichier}
      />
      {dialogue && (
        <Modale
          titre={TITRES_DIALOGUE[dialogue.mode]}
          classe="sauvegarde-modale"
          classeActions="sauvegarde-actions"
          onSubmit={soumettre}
          onFermer={fermer}
          actions={
            <>
              <button type="button" className="bouton secondaire" disabled={dialogue.occupe} onClick={fermer}>
                Annuler
              </button>
              <button type="submit" className="bouton primaire" disabled={dialogue.occupe} aria-busy={dialogue.occupe}>
                {dialogue.apercu ? "Restaurer" : BOUTONS_DIALOGUE[dialogue.mode]}
              </button>
            </>
          }
        >
          <p>{EXPLICATION_DIALOGUE}</p>
          {dialogue.apercu ? (
            <p className="sauvegarde-confirmation" aria-live="polite">
              {messageConfirmationRestauration(dialogue.apercu)}
            </p>
          ) : (
            <>
              <div className="champ">
                <label htmlFor={`${id}-phrase`}>
                  Phrase secrète <span aria-hidden="true">*</span>
                </label>
                <input
                  ref={champ}
                  id={`${id}-phrase`}
                  type="password"
                  autoComplete="off"
                  placeholder="6 caractères minimum"
                  value={dialogue.phrase}
                  disabled={dialogue.occupe}
                  onChange={(e) => modifier({ phrase: e.target.value, erreur: "" })}
                />
              </div>
              {dialogue.mode === "export" && (
                <div className="champ">
                  <label htmlFor={`${id}-confirmation`}>
                    Confirmer la phrase secrète <span aria-hidden="true">*</span>
                  </label>
                  <input
                    id={`${id}-confirmation`}
                    type="password"
                    autoComplete="off"
                    placeholder="6 caractères minimum"
                    value={dialogue.confirmation}
                    disabled={dialogue.occupe}
                    onChange={(e) => modifier({ confirmation: e.target.value, erreur: "" })}
                  />
                </div>
              )}
            </>
          )}
          {dialogue.erreur && (
            <p className="erreur-formulaire" role="alert">
              {dialogue.erreur}
            </p>
          )}
        </Modale>
      )}
    </>
  );
}
