// The journal screen: the chain check and the 80 latest entries, loaded each time the screen opens.
// The check does not reload the table: the list shows what it was when the screen was opened.

import { useEffect, useState } from "react";
import { texteErreur } from "../../socle/commun/erreurs";
import { dateHeureLocale } from "../../socle/commun/formats";
import type { JournalEntry } from "../../socle/donnees/db";
import { derniersJournal, verifierJournal } from "../../socle/donnees/journal";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

export const NOMBRE_ENTREES_ECRAN = 80;

/**
 * The stored UTC time stamp in the reader's local time: "2026-11-18T09:30:00.000Z" →
 * "2026-11-18 10:30:00" at UTC+1. A text that is no time is shown as stored, cut to 19 characters.
 */
export function horodatageAffiche(horodatage: string): string {
  const moment = new Date(horodatage);
  if (Number.isFinite(moment.getTime())) return dateHeureLocale(moment);
  return String(horodatage ?? "").replace("T", " ").slice(0, 19);
}


interface Message {
  texte: string;
  genre: "info" | "erreur";
}

export function EcranJournal() {
  const [entrees, setEntrees] = useState<JournalEntry[]>([]);
  const [charge, setCharge] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);
  const [verification, setVerification] = useState(false);

  useEffect(() => {
    let actif = true;
    derniersJournal(NOMBRE_ENTREES_ECRAN)
      .then((lues) => {
        if (actif) setEntrees(lues);
      })
      .catch((e: unknown) => {
        if (actif) setMessage({ texte: `Lecture du journal impossible : ${texteErreur(e)}`, genre: "erreur" });
      })
      .finally(() => {
        if (actif) setCharge(true);
      });
    return () => {
      actif = false;
    };
  }, []);

  async function verifier() {
    setVerification(true);
    try {
      const r = await verifierJournal();
      setMessage({
        texte: r.intact ? `Chaîne SHA-256 intacte (${r.total} entrées).` : `Anomalie détectée à l'index ${r.anomalieIndex}.`,
        genre: "info",
      });
    } catch (e) {
      setMessage({ texte: `Vérification impossible : ${texteErreur(e)}`, genre: "erreur" });
    } finally {
      setVerification(false);
    }
  }

  return (
    <div className="ecran-journal">
      <section className="carte">
        <div className="ecran-journal-tete">
          <h1 className="ecran-titre">Journal d'audit chaîné (SHA-256)</h1>
          <button type="button" className="bouton primaire" onClick={verifier} disabled={verification}>
            Vérifier l'intégrité SHA-256
          </button>
        </div>
        {message && (
          <BandeauMessage genre={message.genre} onFermer={() => setMessage(null)}>
            {message.texte}
          </BandeauMessage>
        )}
      </section>
      <section className="carte">
        <div className="tableau-defilant">
          <table className="tableau-journal" aria-busy={!charge}>
            <thead>
              <tr>
                <th scope="col">Horodatage (heure locale)</th>
                <th scope="col">Utilisateur</th>
                <th scope="col">Action</th>
                <th scope="col">Cible</th>
                <th scope="col">Empreinte</th>
              </tr>
            </thead>
            <tbody>
              {entrees.map((e) => (
                <tr key={e.id}>
                  <td>{horodatageAffiche(e.horodatage)}</td>
                  <td>{e.utilisateur}</td>
                  <td>{e.action}</td>
                  <td>{e.cible}</td>
                  <td className="mono" style={{ fontFamily: "ui-monospace, SFMono-Regular, Menlo, Consolas, monospace" }}>
                    {String(e.hash_courant ?? "").slice(0, 12)}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </section>
    </div>
  );
}
