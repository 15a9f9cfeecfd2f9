// The record form: every field of a module placed on the label/layout grid, with its input,
// hint and error line, then the actions.
import { useMemo, type CSSProperties, type FormEvent, type ReactNode } from "react";
import type { FieldDefinition, ModuleDefinition, Valeurs } from "../registres/catalogue-types";
import { formaterMontant } from "../commun/formats";
import { estCleTelephone, presenterChamps, type ChampPresente } from "./libelles";
import { Icone } from "../commun/Icone";
import { ChampDate } from "./ChampDate";
import { ChampNombre } from "./ChampNombre";
import "./formulaire.css";

export interface ProprietesFormulaire {
  module: ModuleDefinition;
  devise: string;
  /** The shown values (computed fields already recomputed). */
  valeurs: Valeurs;
  erreurs: Record<string, string>;
  nouveau: boolean;
  modeFormation: boolean;
  enCours: boolean;
  onChange: (cle: string, valeur: unknown) => void;
  onEnregistrer: () => void;
  onAnnuler: () => void;
  onEntrainer: () => void;
  /** Drawn above the actions (a module's own hint). */
  complement?: ReactNode;
}

function texte(v: unknown): string {
  return v === undefined || v === null ? "" : String(v);
}

function Saisie({ champ, valeur, placeholder, id, erreur, devise, onChange }: {
  champ: FieldDefinition;
  valeur: unknown;
  placeholder: string;
  id: string;
  erreur: boolean;
  devise: string;
  onChange: (v: unknown) => void;
}) {
  const communs = { id, name: champ.cle, className: "champ-saisie", "aria-invalid": erreur || undefined } as const;
  switch (champ.type) {
    case "textarea":
      return <textarea {...communs} placeholder={placeholder} value={texte(valeur)} onChange={(e) => onChange(e.target.value)} />;
    case "select":
    case "statut":
      return (
        <select {...communs} value={texte(valeur)} onChange={(e) => onChange(e.target.value)}>
          <option value="">Sélectionner...</option>
          {(champ.options ?? []).map((o) => (
            <option key={o} value={o}>
              {o}
            </option>
          ))}
        </select>
      );
    case "entier":
    case "decimal":
    case "montant":
      return <ChampNombre {...communs} type={champ.type} placeholder={placeholder} valeur={valeur} onValeur={onChange} />;
    case "calcule":
      return <input {...communs} className="champ-saisie champ-calcule" type="text" readOnly tabIndex={-1} value={formaterMontant(valeur, devise)} />;
    default: {
      const tel = estCleTelephone(champ.cle);
      return (
        <input
          {...communs}
          type={tel ? "tel" : "text"}
          inputMode={tel ? "tel" : undefined}
          autoComplete="off"
          placeholder={placeholder}
          value={texte(valeur)}
          onChange={(e) => onChange(e.target.value)}
        />
      );
    }
  }
}

/**
 * Narrowest box that still shows a field's whole value (a list: its longest option), as a CSS
 * length; none for free texts, which scroll inside their box.
 */
export function largeurMinimaleChamp(champ: FieldDefinition): string | undefined {
  if (champ.type === "select" || champ.type === "statut") {
    // Letters are on average narrower than the digit that measures "ch".
    const n = Math.max("Sélectionner...".length, ...(champ.options ?? []).map((o) => o.length));
    return `calc(${Math.ceil(n * 0.9)}ch + 48px)`;
  }
  if (champ.type === "montant") return "calc(10ch + 28px)";
  if (champ.type === "calcule") return "calc(14ch + 28px)";
  if (champ.type === "entier" || champ.type === "decimal") return "calc(7ch + 28px)";
  if (champ.court || estCleTelephone(champ.cle)) return "calc(14ch + 28px)";
  return undefined;
}

function Champ({ p, valeur, erreur, devise, onChange }: { p: ChampPresente; valeur: unknown; erreur?: string; devise: string; onChange: (v: unknown) => void }) {
  const { champ, presentation: pr, disposition: d, colonne } = p;
  const minimum = largeurMinimaleChamp(champ);
  const style = { "--pct": d.pourcentage, ...(minimum ? { "--min-champ": minimum } : {}) } as CSSProperties;
  const id = `champ-${champ.cle}`;
  if (champ.type === "date") {
    return (
      <ChampDate
        id={champ.cle}
        libelle={champ.libelle}
        valeur={texte(valeur)}
        obligatoire={champ.obligatoire === true}
        erreurExterne={erreur}
        ratioPct={d.pourcentage}
        profilLargeur={d.profil}
        ligneIndex={d.ligneIndex}
        mobCol={colonne}
        onChange={onChange}
      />
    );
  }
  return (
    <div className={`champ profil-${d.profil} mob-${colonne} type-${champ.type}${erreur ? " en-erreur" : ""}`} style={style} data-ligne={d.ligneIndex}>
      <div className="champ-entete">
        <label className="champ-libelle" htmlFor={id} title={pr.tooltip}>
          {pr.label}
          {champ.obligatoire ? "\u00a0*" : ""}
        </label>
        <span className="champ-aide" title={pr.hint} aria-hidden="true">
          ?
        </span>
      </div>
      <Saisie champ={champ} valeur={valeur} placeholder={pr.placeholder} id={id} erreur={!!erreur} devise={devise} onChange={onChange} />
      <p className="champ-indice">{pr.hint}</p>
      {erreur && (
        <p className="champ-erreur" role="alert">
          {erreur}
        </p>
      )}
    </div>
  );
}

export function FormulaireEnregistrement(p: ProprietesFormulaire) {
  const { module } = p;
  const presentes = useMemo(() => presenterChamps(module.champs, p.devise), [module, p.devise]);
  // The wide-screen rows; narrower screens let the fields of every row flow together.
  const lignes = useMemo(() => {
    const groupes: ChampPresente[][] = [];
    for (const c of presentes) {
      const derniere = groupes[groupes.length - 1];
      if (derniere && derniere[0].disposition.ligneIndex === c.disposition.ligneIndex) derniere.push(c);
      else groupes.push([c]);
    }
    return groupes;
  }, [presentes]);

  const soumettre = (e: FormEvent) => {
    e.preventDefault();
    p.onEnregistrer();
  };

  return (
    <section className="carte formulaire-carte">
      <div className="formulaire-entete">
        <h2>
          {p.nouveau ? "Enregistrer" : "Modifier"} — {module.objetCentral}
        </h2>
        {p.nouveau && !p.modeFormation && (
          <button type="button" className="bouton secondaire" onClick={p.onEntrainer}>
            <Icone nom="formation" />
            <span>S'entraîner sur ce formulaire</span>
          </button>
        )}
      </div>
      <form noValidate onSubmit={soumettre} aria-label={`${p.nouveau ? "Enregistrer" : "Modifier"} — ${module.objetCentral}`}>
        <div className="grille-champs">
          {lignes.map((ligne) => (
            <div
              key={ligne[0].champ.cle}
              className="ligne-champs"
              style={{ "--colonnes": ligne.map((c) => `${c.disposition.pourcentage}%`).join(" ") } as CSSProperties}
            >
              {ligne.map((c) => (
                <Champ key={c.champ.cle} p={c} valeur={p.valeurs[c.champ.cle]} erreur={p.erreurs[c.champ.cle]} devise={p.devise} onChange={(v) => p.onChange(c.champ.cle, v)} />
              ))}
            </div>
          ))}
        </div>
        {p.complement}
        <div className="formulaire-actions">
          <button type="button" className="bouton secondaire" onClick={p.onAnnuler}>
            Annuler
          </button>
          <button type="submit" className="bouton primaire" aria-disabled={p.enCours || undefined}>
            {p.nouveau ? "Enregistrer" : "Mettre à jour"}
          </button>
        </div>
      </form>
    </section>
  );
}
