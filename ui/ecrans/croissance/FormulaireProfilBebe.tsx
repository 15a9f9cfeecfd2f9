// The baby's profile form: first name, date of birth (day-first date entry) and sex.
import { useState, type CSSProperties, type FormEvent } from "react";
import { ChampDate } from "../../socle/formulaire/ChampDate";
import type { Structure } from "../../socle/registres/structure";
import { LIBELLES_SEXE, MESSAGE_PROFIL_ENREGISTRE, appliquerProfil, saisieDeStructure, verifierProfil, type ErreursProfil, type SaisieProfil } from "./profil";
import "../../socle/formulaire/formulaire.css";
import "./courbes.css";

export interface ProprietesFormulaireProfilBebe {
  structure: Structure;
  /** False on a collaborator's browser or for a role that may not change settings: the form is read-only. */
  peutModifier: boolean;
  /** Saves the identity carrying the new profile (the settings' identity save). */
  onEnregistrer: (nouvelle: Structure) => Promise<void>;
  /** Called after a successful save (e.g. to fold the form). */
  onEnregistre?: () => void;
}

export function FormulaireProfilBebe(p: ProprietesFormulaireProfilBebe) {
  const [saisie, setSaisie] = useState<SaisieProfil>(() => saisieDeStructure(p.structure));
  const [erreurs, setErreurs] = useState<ErreursProfil>({});
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const [enCours, setEnCours] = useState(false);

  const changer = (cle: keyof SaisieProfil, valeur: string) => {
    setSaisie((s) => ({ ...s, [cle]: valeur }));
    setErreurs((e) => ({ ...e, [cle]: undefined }));
    setMessage(null);
  };

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (enCours || !p.peutModifier) return;
    const trouvees = verifierProfil(saisie);
    setErreurs(trouvees);
    if (Object.values(trouvees).some(Boolean)) return;
    setEnCours(true);
    try {
      await p.onEnregistrer(appliquerProfil(p.structure, saisie));
      setMessage({ texte: MESSAGE_PROFIL_ENREGISTRE, erreur: false });
      p.onEnregistre?.();
    } catch (err) {
      setMessage({ texte: `Enregistrement du profil impossible : ${err instanceof Error ? err.message : String(err)}`, erreur: true });
    } finally {
      setEnCours(false);
    }
  };

  return (
    <form className="croissance-profil-formulaire" noValidate onSubmit={soumettre} aria-label="Profil de bébé">
      <fieldset disabled={!p.peutModifier} className="croissance-profil-champs">
        <div className="grille-champs">
          <div className="ligne-champs" style={{ "--colonnes": "40% 30% 30%" } as CSSProperties}>
          <div className={`champ mob-full${erreurs.prenom ? " en-erreur" : ""}`} style={{ "--pct": 40 } as CSSProperties}>
            <label className="champ-libelle" htmlFor="champ-bebe-prenom">
              Prénom de bébé
            </label>
            <input
              id="champ-bebe-prenom"
              name="bebe_prenom"
              className="champ-saisie"
              type="text"
              autoComplete="off"
              maxLength={80}
              value={saisie.prenom}
              onChange={(e) => changer("prenom", e.target.value)}
            />
          </div>
          <ChampDate
            id="bebe-naissance"
            libelle="Date de naissance"
            valeur={saisie.naissance}
            erreurExterne={erreurs.naissance}
            ratioPct={30}
            mobCol="half"
            onChange={(t) => changer("naissance", t)}
          />
          <div className={`champ mob-half${erreurs.sexe ? " en-erreur" : ""}`} style={{ "--pct": 30 } as CSSProperties}>
            <label className="champ-libelle" htmlFor="champ-bebe-sexe">
              Sexe
            </label>
            <select id="champ-bebe-sexe" name="bebe_sexe" className="champ-saisie" value={saisie.sexe} onChange={(e) => changer("sexe", e.target.value)}>
              <option value="">Non renseigné</option>
              <option value="F">{LIBELLES_SEXE.F}</option>
              <option value="M">{LIBELLES_SEXE.M}</option>
            </select>
            {erreurs.sexe && (
              <p className="champ-erreur" role="alert">
                {erreurs.sexe}
              </p>
            )}
          </div>
          </div>
        </div>
      </fieldset>
      {!p.peutModifier && <p className="croissance-note">Seul le propriétaire modifie le profil de bébé (Paramètres).</p>}
      {message && (
        <p className={`croissance-message${message.erreur ? " erreur" : ""}`} role={message.erreur ? "alert" : "status"}>
          {message.texte}
        </p>
      )}
      {p.peutModifier && (
        <div className="croissance-profil-actions">
          <button type="submit" className="bouton primaire" aria-disabled={enCours || undefined}>
            Enregistrer le profil
          </button>
        </div>
      )}
    </form>
  );
}
