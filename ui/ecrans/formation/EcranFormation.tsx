// Training screen ("formation"): progress, one card per module with practice, evaluation and
// certificate, the diploma once every module is passed.
import { useCallback, useEffect, useId, useState, type FormEvent } from "react";
import type { ModuleDefinition } from "../../socle/registres/catalogue-types";
import { dateDuJour } from "../../socle/commun/formats";
import { APPLICATION } from "../../socle/commun/constantes";
import { Modale } from "../../socle/commun/Modale";
import { ApercuTitre } from "./ApercuTitre";
import { titreCertificat, titreDiplome, type TitreOfficiel } from "./certificat";
import {
  MESSAGE_REPONSES_MANQUANTES,
  badgeModule,
  estReussi,
  ligneModule,
  ligneProgression,
  messageEvaluation,
  questionsModule,
  titreQuestion,
  type Question,
  type ResultatFormation,
} from "./evaluation";
import { compterPratique, enregistrerTentative, lireProgression } from "./progression";
import "./formation.css";
import { texteErreur } from "../../socle/commun/erreurs";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

export interface ProprietesFormation {
  /** The module catalogue, in menu order. */
  modules: readonly ModuleDefinition[];
  /** The learner: the signed-in account's full name. */
  apprenant: string;
  /** Switches training mode on and opens that module's workspace. */
  onDemarrerPratique: (moduleId: string) => void;
}

interface Message {
  texte: string;
  genre: "info" | "erreur";
}

interface Evaluation {
  module: ModuleDefinition;
  questions: Question[];
}

export function EcranFormation({ modules, apprenant, onDemarrerPratique }: ProprietesFormation) {
  const [resultats, setResultats] = useState<Map<string, ResultatFormation>>(new Map());
  const [pratique, setPratique] = useState<Map<string, number>>(new Map());
  const [charge, setCharge] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);
  const [evaluation, setEvaluation] = useState<Evaluation | null>(null);
  const [titre, setTitre] = useState<TitreOfficiel | null>(null);

  const recharger = useCallback(async () => {
    try {
      const [r, p] = await Promise.all([lireProgression(apprenant), compterPratique(modules)]);
      setResultats(r);
      setPratique(p);
    } catch (e) {
      setMessage({ texte: `Lecture de la progression impossible : ${texteErreur(e)}`, genre: "erreur" });
    } finally {
      setCharge(true);
    }
  }, [apprenant, modules]);

  useEffect(() => {
    void recharger();
  }, [recharger]);

  const reussis = modules.filter((m) => estReussi(resultats.get(m.id))).length;
  const tousReussis = modules.length > 0 && reussis === modules.length;

  return (
    <div className="formation" aria-busy={!charge}>
      <section className="carte formation-tete">
        <h1 className="ecran-titre">Formation officielle — {APPLICATION.nom}</h1>
        <p className="formation-progression">{ligneProgression(apprenant, reussis, modules.length)}</p>
        <div className="formation-jauge" role="progressbar" aria-label="Modules réussis" aria-valuemin={0} aria-valuemax={modules.length} aria-valuenow={reussis}>
          <span style={{ width: `${modules.length ? (100 * reussis) / modules.length : 0}%` }} />
        </div>
      </section>

      {message && (
        <BandeauMessage genre={message.genre} classe="formation-message" onFermer={() => setMessage(null)}>
          {message.texte}
        </BandeauMessage>
      )}

      {tousReussis && (
        <section className="carte formation-diplome">
          <h2 className="section-titre">Diplôme officiel KALIXO de fin de formation acquis</h2>
          <p>Tous les 5 modules ont atteint le seuil de 14/20.</p>
          <div>
            <button type="button" className="bouton primaire" onClick={() => setTitre(titreDiplome(apprenant, dateDuJour()))}>
              Ouvrir le diplôme officiel KALIXO
            </button>
          </div>
        </section>
      )}

      <div className="formation-modules">
        {modules.map((m) => {
          const r = resultats.get(m.id);
          const badge = badgeModule(r);
          return (
            <section key={m.id} className="carte formation-module" aria-labelledby={`formation-${m.id}`}>
              <div className="formation-module-tete">
                <h2 id={`formation-${m.id}`} className="section-titre">
                  {m.nom}
                </h2>
                <span className={`formation-badge ${badge.couleur}`}>{badge.texte}</span>
              </div>
              <p className="formation-ligne">{ligneModule(m, pratique.get(m.id) ?? 0, r)}</p>
              <div className="formation-actions">
                <button type="button" className="bouton secondaire" onClick={() => onDemarrerPratique(m.id)}>
                  S'entraîner en mode formation
                </button>
                <button type="button" className="bouton primaire" onClick={() => setEvaluation({ module: m, questions: questionsModule(m) })}>
                  Passer l'évaluation (/20)
                </button>
                {estReussi(r) && (
                  <button type="button" className="bouton secondaire" onClick={() => setTitre(titreCertificat(m, r, apprenant, dateDuJour()))}>
                    Certificat officiel
                  </button>
                )}
              </div>
            </section>
          );
        })}
      </div>

      {evaluation && (
        <DialogueEvaluation
          evaluation={evaluation}
          onAnnuler={() => setEvaluation(null)}
          onCorriger={async (reponses) => {
            const tentative = await enregistrerTentative(apprenant, evaluation.module, evaluation.questions, reponses);
            if (!tentative) return false;
            setEvaluation(null);
            setMessage({ texte: messageEvaluation(evaluation.module, tentative.correction), genre: "info" });
            await recharger();
            return true;
          }}
        />
      )}

      {titre && <ApercuTitre titre={titre} onFermer={() => setTitre(null)} onMessage={(texte, genre) => setMessage({ texte, genre })} />}
    </div>
  );
}

interface ProprietesDialogueEvaluation {
  evaluation: Evaluation;
  onAnnuler: () => void;
  /** Grades and stores; false when an answer is missing. */
  onCorriger: (reponses: (number | null)[]) => Promise<boolean>;
}

function DialogueEvaluation({ evaluation, onAnnuler, onCorriger }: ProprietesDialogueEvaluation) {
  const id = useId();
  const { module, questions } = evaluation;
  const [reponses, setReponses] = useState<(number | null)[]>(() => questions.map(() => null));
  const [erreur, setErreur] = useState("");
  const [occupe, setOccupe] = useState(false);
  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (occupe) return;
    if (reponses.some((r) => r === null)) {
      setErreur(MESSAGE_REPONSES_MANQUANTES);
      return;
    }
    setOccupe(true);
    try {
      if (!(await onCorriger(reponses))) setErreur(MESSAGE_REPONSES_MANQUANTES);
    } catch (err) {
      setErreur(`Enregistrement de la note impossible : ${texteErreur(err)}`);
    } finally {
      setOccupe(false);
    }
  }

  return (
    <Modale
      titre={`Évaluation vérifiée — ${module.nom} (notée sur 20)`}
      classe="formation-evaluation"
      classeActions="formation-evaluation-actions"
      focusTitre
      onSubmit={soumettre}
      onFermer={onAnnuler}
      occupe={occupe}
      actions={
        <>
          <button type="button" className="bouton secondaire" disabled={occupe} onClick={onAnnuler}>
            Annuler
          </button>
          <button type="submit" className="bouton primaire" disabled={occupe}>
            Corriger et noter (/20)
          </button>
        </>
      }
    >
      <div className="formation-questions">
        {questions.map((q, i) => (
          <fieldset key={q.id} className="formation-question">
            <legend>{titreQuestion(i, q)}</legend>
            <div className="formation-options">
            {q.options.map((o, j) => (
              <label key={j} className="formation-option">
                <input
                  type="radio"
                  name={`${id}-${q.id}`}
                  checked={reponses[i] === j}
                  onChange={() => {
                    setReponses((r) => r.map((v, k) => (k === i ? j : v)));
                    setErreur("");
                  }}
                />
                <span>{o}</span>
              </label>
            ))}
            </div>
          </fieldset>
        ))}
      </div>
      {erreur && (
        <p className="erreur-formulaire" role="alert">
          {erreur}
        </p>
      )}
    </Modale>
  );
}
