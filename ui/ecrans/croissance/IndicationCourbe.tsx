// The hint under the growth form: the z-scores of the typed weight, length and head circumference
// and the status that they suggest. It only informs: the status field stays the parent's choice.
import { useEffect, useState, type ReactNode } from "react";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import type { Structure } from "../../socle/registres/structure";
import { chargerTablesOms } from "./chargeur-oms";
import { INDICATEURS, type TablesOms } from "./oms";
import { DESCRIPTIONS, formaterZ, indicationStatut, valeurMesure, zScoresFormulaire, type Indication } from "./mesures";
import { profilBebe } from "./profil";
import "./croissance.css";

export interface ProprietesIndicationCourbe {
  /** The form's current values (date_mesure, poids_kg, taille_cm, perimetre_cranien_cm). */
  valeurs: Valeurs;
  structure: Structure;
}

/** Why the status is suggested, naming the deciding z-score. */
export function raisonIndication(i: Indication): string {
  const nom = DESCRIPTIONS[i.decisif.indicateur].nom;
  const z = formaterZ(i.decisif.z);
  if (i.statut === "Courbe normale OMS") return `tous les z-scores sont entre \u22122 et +2 (le plus éloigné : ${nom}, ${z})`;
  if (Math.abs(i.decisif.z) > 3) return `z-score ${nom} de ${z}, au-delà de ${i.decisif.z < 0 ? "\u22123" : "+3"}`;
  if (i.statut === "À surveiller (poids)") return `z-score poids de ${z}, sous \u22122`;
  return `z-score ${nom} de ${z}, au-delà de ${i.decisif.z < 0 ? "\u22122" : "+2"}`;
}

export function IndicationCourbe({ valeurs, structure }: ProprietesIndicationCourbe) {
  const profil = profilBebe(structure);
  const saisie = INDICATEURS.some((i) => valeurMesure(valeurs[DESCRIPTIONS[i].cle]) !== null);
  const [tables, setTables] = useState<TablesOms | null>(null);
  const [indisponible, setIndisponible] = useState(false);
  const besoin = saisie && profil !== null && tables === null;

  useEffect(() => {
    if (!besoin) return;
    let actif = true;
    chargerTablesOms()
      .then((t) => actif && setTables(t))
      .catch(() => actif && setIndisponible(true));
    return () => {
      actif = false;
    };
  }, [besoin]);

  if (!saisie) return null;
  let contenu: ReactNode;
  if (!profil) {
    contenu = "Renseignez la date de naissance et le sexe de bébé (écran Courbes OMS) pour obtenir les z-scores de cette mesure.";
  } else if (indisponible) {
    contenu = "Tables OMS indisponibles : pas d'indication pour cette mesure.";
  } else if (!tables) {
    contenu = "Calcul des z-scores OMS…";
  } else {
    const r = zScoresFormulaire(valeurs, profil, tables);
    if (r.etat === "date-invalide") contenu = "Saisissez une date de pesée valide pour obtenir les z-scores OMS.";
    else if (r.etat === "hors-plage") contenu = "Mesure hors de la période des courbes OMS (de la naissance à 24 mois) : pas d'indication.";
    else if (r.etat === "ok") {
      const indication = indicationStatut(r.zScores);
      if (indication) {
        contenu = (
          <>
            <span className="croissance-indication-zs">
              {INDICATEURS.filter((i) => r.zScores[i] !== undefined)
                .map((i) => `${DESCRIPTIONS[i].bouton} : z ${formaterZ(r.zScores[i]!)}`)
                .join(" · ")}
            </span>
            <span>
              Les courbes OMS suggèrent « <strong>{indication.statut}</strong> » ({raisonIndication(indication)}).
            </span>
            <span className="croissance-indication-note">Simple indication : le statut « Courbe OMS » reste celui que vous choisissez.</span>
          </>
        );
      }
    }
  }
  if (!contenu) return null;
  return (
    <div className="croissance-indication" role="status" aria-live="polite">
      {contenu}
    </div>
  );
}
