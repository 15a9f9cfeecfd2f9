// The record sheet: a read-only card of one record with its actions.
import { useMemo, type ReactNode } from "react";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { formaterMontant } from "../../socle/commun/formats";
import { afficherNombre } from "../../socle/commun/nombres";
import { labelCourt } from "../../socle/formulaire/libelles";
import { champStatut, estChampMontant } from "./espace-logique";
import { Icone } from "../../socle/commun/Icone";
import { Badge } from "./LigneEnregistrement";

interface Proprietes {
  module: ModuleDefinition;
  devise: string;
  record: Valeurs;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  /** Buttons drawn after "Supprimer" and "Modifier" (see outils.tsx). */
  outils?: ReactNode;
  onModifier: () => void;
  onSupprimer: () => void;
}

function vide(v: unknown): boolean {
  return v === undefined || v === null || (typeof v === "string" && v.trim() === "");
}

/** "{first column value}", else the first 8 characters of the id. */
export function titreFiche(module: ModuleDefinition, record: Valeurs): string {
  const premiere = record[module.colonnes[0]];
  return vide(premiere) ? String(record.id ?? "").slice(0, 8) : String(premiere);
}

export function FicheEnregistrement({ module, devise, record, peutEcrire, peutSupprimer, outils, onModifier, onSupprimer }: Proprietes) {
  const statut = champStatut(module);
  const paires = useMemo(
    () =>
      module.champs.map((champ) => {
        const v = record[champ.cle];
        const texte = vide(v) ? "—" : estChampMontant(champ) ? formaterMontant(v, devise) : champ.type === "decimal" ? afficherNombre(v, "decimal", false) : String(v);
        return { champ, label: labelCourt(champ, devise), texte, large: champ.type === "textarea" || texte.length > 26 };
      }),
    [module, record, devise],
  );
  return (
    <section className="carte fiche-carte" aria-label={`Fiche ${module.objetCentral}`}>
      <div className="fiche-entete">
        <div>
          <h2>
            Fiche {module.objetCentral} — {titreFiche(module, record)}
          </h2>
          <p className="fiche-version">Version {String(record.version_enregistrement ?? 1)}</p>
        </div>
        {statut && !vide(record[statut.cle]) && <Badge statut={record[statut.cle]} />}
      </div>
      <dl className="fiche-grille">
        {paires.map(({ champ, label, texte, large }) => (
          <div key={champ.cle} className={`fiche-paire${large ? " large" : ""}${champ.type === "textarea" ? " notes" : ""}`}>
            <dt>{label}</dt>
            <dd>{champ.type === "statut" && texte !== "—" ? <Badge statut={texte} /> : texte}</dd>
          </div>
        ))}
      </dl>
      <div className="fiche-actions">
        {peutSupprimer && (
          <button type="button" className="bouton destructif" onClick={onSupprimer}>
            <Icone nom="corbeille" />
            <span>Supprimer</span>
          </button>
        )}
        {peutEcrire && (
          <button type="button" className="bouton secondaire" onClick={onModifier}>
            <Icone nom="crayon" />
            <span>Modifier</span>
          </button>
        )}
        {outils}
      </div>
    </section>
  );
}
