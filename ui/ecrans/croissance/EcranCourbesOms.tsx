// The "Courbes OMS" screen: the baby's profile, the WHO weight, length and head circumference
// curves with the baby's measurements, the same points as a table, and the PDF export.
import { useDeferredValue, useEffect, useMemo, useState } from "react";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { structurePourPdf } from "../../documents/pdf/images-pdf";
import { chargerPdfMake } from "../../documents/pdf/pdfmake-chargeur";
import { enregistrerFichier } from "../../socle/commun/enregistrer-fichier";
import { dateDuJour } from "../../socle/commun/formats";
import { Icone } from "../../socle/commun/Icone";
import type { Structure } from "../../socle/registres/structure";
import { chargerTablesOms } from "./chargeur-oms";
import { FormulaireProfilBebe } from "./FormulaireProfilBebe";
import { GraphiqueCroissance, type ChargeurGraphique } from "./GraphiqueCroissance";
import { INDICATEURS, moisRevolus, type Indicateur, type TablesOms } from "./oms";
import { DESCRIPTIONS, formaterAgeMois, formaterValeur, formaterZ, mesuresDuBebe } from "./mesures";
import { exporterPdfCourbes, type Habillage, type ServicesExport } from "./pdf-courbes";
import { LIBELLES_SEXE, profilBebe } from "./profil";
import "./courbes.css";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

export const TITRE_ECRAN_COURBES = "Courbes de croissance OMS";

export interface ProprietesEcranCourbesOms {
  structure: Structure;
  /** The records of the growth module (training records are left out here). */
  mesures: readonly Valeurs[];
  /** False on a collaborator's browser or for a role that may not change settings. */
  peutModifierProfil: boolean;
  /** Saves the identity carrying the new profile (the settings' identity save). */
  onEnregistrerProfil: (nouvelle: Structure) => Promise<void>;
  /** Band, header and footer of the PDF page (default: a plain dress in the house colours). */
  habillagePdf?: Habillage;
  /** Tests and benchmarks replace the PDF services or the chart library. */
  servicesPdf?: Partial<ServicesExport>;
  chargerGraphique?: ChargeurGraphique;
}

export function EcranCourbesOms(p: ProprietesEcranCourbesOms) {
  const profil = profilBebe(p.structure);
  const prenom = p.structure.bebePrenom?.trim() ?? "";
  const [indicateur, setIndicateur] = useState<Indicateur>("poids");
  const [selection, setSelection] = useState<number | null>(null);
  const [tables, setTables] = useState<TablesOms | null>(null);
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const [exportEnCours, setExportEnCours] = useState(false);
  const [profilOuvert, setProfilOuvert] = useState(false);

  useEffect(() => {
    let actif = true;
    chargerTablesOms()
      .then((t) => actif && setTables(t))
      .catch((e) => actif && setMessage({ texte: `Tables OMS indisponibles : ${e instanceof Error ? e.message : String(e)}`, erreur: true }));
    return () => {
      actif = false;
    };
  }, []);

  const mesures = useMemo(() => {
    const pr = profilBebe(p.structure);
    return pr && tables ? mesuresDuBebe(p.mesures, pr, tables) : null;
  }, [p.mesures, p.structure, tables]);
  const points = mesures?.points[indicateur] ?? [];
  const d = DESCRIPTIONS[indicateur];
  // The table (possibly hundreds of rows) follows the chart in a deferred render, so that the chart
  // shows at once on opening and on a change of curve.
  const indicateurTableau = useDeferredValue<Indicateur | null>(mesures ? indicateur : null, null);
  const pointsTableau = (indicateurTableau && mesures?.points[indicateurTableau]) || [];
  const dTableau = DESCRIPTIONS[indicateurTableau ?? indicateur];

  const choisir = (i: Indicateur) => {
    setIndicateur(i);
    setSelection(null);
  };

  const exporter = async () => {
    if (!profil || !tables || !mesures || exportEnCours) return;
    setExportEnCours(true);
    setMessage(null);
    const services: ServicesExport = {
      chargerPdfMake: p.servicesPdf?.chargerPdfMake ?? chargerPdfMake,
      enregistrerFichier: p.servicesPdf?.enregistrerFichier ?? enregistrerFichier,
    };
    const structure = await structurePourPdf(p.structure);
    const r = await exporterPdfCourbes({ structure, profil, points: mesures.points, tables, horsPlage: mesures.horsPlage }, services, p.habillagePdf);
    setMessage({ texte: r.message, erreur: !r.ok });
    setExportEnCours(false);
  };

  const age = profil ? moisRevolus(profil.naissance, dateDuJour()) : null;
  const formulaireVisible = !profil || profilOuvert;

  return (
    <div className="croissance-ecran">
      <header className="croissance-tete">
        <h1 className="ecran-titre">
          {TITRE_ECRAN_COURBES}
          {prenom ? ` — ${prenom}` : ""}
        </h1>
        {profil && (
          <p className="croissance-sous-titre">
            {LIBELLES_SEXE[profil.sexe]} · {profil.sexe === "F" ? "née" : "né"} le {profil.naissance}
            {age !== null ? ` · ${age} mois` : ""}
          </p>
        )}
      </header>

      {message && (
        <BandeauMessage genre={message.erreur ? "erreur" : "info"} onFermer={() => setMessage(null)}>
          {message.texte}
        </BandeauMessage>
      )}

      <section className="carte croissance-profil" aria-labelledby="croissance-titre-profil">
        <div className="croissance-profil-tete">
          <h2 id="croissance-titre-profil" className="section-titre">
            Profil de bébé
          </h2>
          {profil && (
            <button type="button" className="bouton secondaire" aria-expanded={profilOuvert} onClick={() => setProfilOuvert(!profilOuvert)}>
              {profilOuvert ? "Masquer le profil" : p.peutModifierProfil ? "Modifier le profil" : "Voir le profil"}
            </button>
          )}
        </div>
        {!profil && <p className="croissance-note">Renseignez la date de naissance et le sexe de bébé : les courbes OMS diffèrent pour les filles et les garçons.</p>}
        {formulaireVisible && (
          <FormulaireProfilBebe
            key={`${p.structure.bebePrenom ?? ""}|${p.structure.bebeNaissance ?? ""}|${p.structure.bebeSexe ?? ""}`}
            structure={p.structure}
            peutModifier={p.peutModifierProfil}
            onEnregistrer={p.onEnregistrerProfil}
            onEnregistre={() => setProfilOuvert(false)}
          />
        )}
      </section>

      {profil && (
        <>
          <div className="croissance-outils">
            <div className="croissance-bascule" role="group" aria-label="Courbe affichée">
              {INDICATEURS.map((i) => (
                <button key={i} type="button" className="bouton secondaire" aria-pressed={i === indicateur} onClick={() => choisir(i)}>
                  {DESCRIPTIONS[i].bouton}
                </button>
              ))}
            </div>
            <button type="button" className="bouton secondaire" disabled={!tables} aria-busy={exportEnCours || undefined} onClick={() => void exporter()}>
              <Icone nom="document" />
              <span>Exporter PDF</span>
            </button>
          </div>

          <section className="carte croissance-carte-graphique" aria-labelledby="croissance-titre-courbe">
            <h2 id="croissance-titre-courbe" className="section-titre">
              {d.titre} ({d.unite}) — {LIBELLES_SEXE[profil.sexe]}, 0–24 mois
            </h2>
            {tables ? (
              <GraphiqueCroissance
                indicateur={indicateur}
                table={tables[indicateur][profil.sexe]}
                points={points}
                libelleSexe={LIBELLES_SEXE[profil.sexe]}
                chargerGraphique={p.chargerGraphique}
                selection={selection}
                onSelection={setSelection}
              />
            ) : (
              <p className="croissance-note">Chargement des courbes OMS…</p>
            )}
          </section>

          <section className="carte croissance-carte-tableau">
            <div className="tableau-defilant">
              <table className="tableau-journal croissance-tableau">
                <caption>Mesures et z-scores</caption>
                <thead>
                  <tr>
                    <th scope="col">Date</th>
                    <th scope="col">Âge (mois)</th>
                    <th scope="col">Valeur</th>
                    <th scope="col">z-score</th>
                  </tr>
                </thead>
                <tbody>
                  {pointsTableau.map((pt, i) => (
                    <tr key={`${pt.id}-${i}`} className={indicateurTableau === indicateur && i === selection ? "choisie" : undefined} onClick={() => setSelection(i)}>
                      <td>{pt.date}</td>
                      <td className="nombre">{formaterAgeMois(pt.jours)}</td>
                      <td className="nombre">
                        {formaterValeur(pt.valeur)} {dTableau.unite}
                      </td>
                      <td className={`nombre${Math.abs(pt.z) > 2 ? " croissance-hors-norme" : ""}`}>{formaterZ(pt.z)}</td>
                    </tr>
                  ))}
                  {pointsTableau.length === 0 && (
                    <tr>
                      <td colSpan={4} className="croissance-vide">
                        {indicateurTableau ? `Aucune mesure de ${dTableau.nom} entre la naissance et 24 mois.` : "Chargement…"}
                      </td>
                    </tr>
                  )}
                </tbody>
              </table>
            </div>
            {mesures && mesures.horsPlage > 0 && (
              <p className="croissance-note">{mesures.horsPlage} valeur(s) datée(s) avant la naissance, après 24 mois ou sans date lisible ne sont pas placées sur les courbes.</p>
            )}
          </section>
        </>
      )}
    </div>
  );
}
