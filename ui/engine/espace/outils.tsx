// The workspace's tools. List tools sit beside the heading (in the "Outils" drawer on phones);
// sheet buttons sit before "Supprimer" and "Modifier" on the record sheet. New tools (document
// tools such as "Alignement", "Aperçu", "Fiche vierge", "Exporter PDF"; on the sheet "Aperçu",
// "Exporter PDF", "WhatsApp" and the orientation choice) are added to these two components.
import { Icone } from "../commun/Icone";
import type { ModuleDefinition, Valeurs } from "../registres/catalogue";
import type { Permissions } from "../registres/roles";
import type { Structure } from "../registres/structure";
import type { Csv } from "./useCsv";

/** What a list tool may use. */
export interface ContexteOutilsListe {
  module: ModuleDefinition;
  devise: string;
  structure: Structure;
  /** The records shown, in the order shown. */
  affiches: readonly Valeurs[];
  permissions: Permissions;
  csv: Pick<Csv, "exporter" | "choisir">;
  /** Shows a text in the workspace's banner. */
  signaler(message: string): void;
}

export function OutilsListe({ affiches, permissions, csv }: ContexteOutilsListe) {
  return (
    <>
      {permissions.peutEcrire && (
        <button type="button" className="bouton secondaire" onClick={csv.choisir}>
          <Icone nom="importer" />
          <span>Importer CSV</span>
        </button>
      )}
      <button type="button" className="bouton secondaire" disabled={affiches.length === 0} onClick={() => void csv.exporter()}>
        <Icone nom="exporter" />
        <span>CSV</span>
      </button>
    </>
  );
}

/** What a sheet button may use. */
export interface ContexteOutilsFiche {
  module: ModuleDefinition;
  devise: string;
  structure: Structure;
  /** The record the sheet shows. */
  record: Valeurs;
  permissions: Permissions;
  signaler(message: string): void;
}

/** The sheet's own buttons; none yet beside "Supprimer" and "Modifier". */
export function OutilsFiche(_contexte: ContexteOutilsFiche) {
  return null;
}
