// The workspace's tools. List tools sit beside the heading (in the "Outils" drawer on phones), in
// this order: "Importer CSV", "CSV", the list documents' orientation, "Alignement", "Aperçu",
// "Fiche vierge" (and "Courbes OMS" for the growth module, "Calendrier PEV" for the vaccinations). Sheet buttons follow "Supprimer" and
// "Modifier" on the record sheet: "WhatsApp", the sheet orientation, "Aperçu", "Imprimer",
// "Exporter PDF".
import { SelecteurOrientation } from "../../documents/composants/SelecteurOrientation";
import type { DocumentsModule } from "./useDocumentsModule";
import { BoutonWhatsApp } from "../../documents/partage/BoutonWhatsApp";
import { Icone } from "../../socle/commun/Icone";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import type { Permissions } from "../../socle/registres/roles";
import type { Structure } from "../../socle/registres/structure";
import type { Csv } from "./useCsv";
import { MODULE_CROISSANCE } from "../../socle/registres/module-croissance";

/** The module whose list and sheets offer the "Calendrier PEV" button. */
export const MODULE_VACCINATIONS = "module1";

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
  docs: DocumentsModule;
  /** Closes the phone tools drawer. */
  fermerOutils(): void;
  /** Opens the growth chart screen (growth module only). */
  onOuvrirCourbes?: () => void;
  /** Opens the vaccination calendar (vaccination module only). */
  onOuvrirCalendrier?: () => void;
}

export function OutilsListe({ module, affiches, permissions, csv, docs, fermerOutils, onOuvrirCourbes, onOuvrirCalendrier }: ContexteOutilsListe) {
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
      <SelecteurOrientation valeur={docs.orientationListe} typeDocument="liste" onChange={docs.changerOrientationListe} />
      <button
        type="button"
        className="bouton secondaire"
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        aria-pressed={docs.alignement.mode}
        onClick={() => {
          fermerOutils();
          docs.alignement.basculerMode();
        }}
      >
        <Icone nom="liste" />
        <span>{docs.alignement.libelleBouton}</span>
      </button>
      <button
        type="button"
        className="bouton secondaire"
        disabled={affiches.length === 0}
        onClick={() => {
          fermerOutils();
          docs.ouvrirEtat();
        }}
      >
        <Icone nom="apercu" />
        <span>Aperçu</span>
      </button>
      <button
        type="button"
        className="bouton secondaire"
        disabled={docs.occupe}
        onClick={() => {
          fermerOutils();
          void docs.ficheVierge();
        }}
      >
        <Icone nom="document" />
        <span>Fiche vierge</span>
      </button>
      {module.id === MODULE_CROISSANCE && onOuvrirCourbes && (
        <button
          type="button"
          className="bouton secondaire"
          onClick={() => {
            fermerOutils();
            onOuvrirCourbes();
          }}
        >
          <Icone nom="dashboard" />
          <span>Courbes OMS</span>
        </button>
      )}
      {module.id === MODULE_VACCINATIONS && onOuvrirCalendrier && (
        <button
          type="button"
          className="bouton secondaire"
          onClick={() => {
            fermerOutils();
            onOuvrirCalendrier();
          }}
        >
          <Icone nom="calendrier" />
          <span>Calendrier PEV</span>
        </button>
      )}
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
  docs: DocumentsModule;
  /** Opens the growth chart screen (growth module only). */
  onOuvrirCourbes?: () => void;
  /** Opens the vaccination calendar (vaccination module only). */
  onOuvrirCalendrier?: () => void;
}

/** The sheet's document and sharing buttons, drawn after "Supprimer" and "Modifier". */
export function OutilsFiche({ module, devise, structure, record, signaler, docs, onOuvrirCourbes, onOuvrirCalendrier }: ContexteOutilsFiche) {
  return (
    <>
      {module.id === MODULE_CROISSANCE && onOuvrirCourbes && (
        <button type="button" className="bouton secondaire" onClick={onOuvrirCourbes}>
          <Icone nom="dashboard" />
          <span>Courbes OMS</span>
        </button>
      )}
      {module.id === MODULE_VACCINATIONS && onOuvrirCalendrier && (
        <button type="button" className="bouton secondaire" onClick={onOuvrirCalendrier}>
          <Icone nom="calendrier" />
          <span>Calendrier PEV</span>
        </button>
      )}
      <BoutonWhatsApp module={module} record={record} structure={structure} devise={devise} onResultat={(r) => signaler(r.message)} />
      <SelecteurOrientation forme="compacte" valeur={docs.orientationFiche} typeDocument="fiche" onChange={docs.changerOrientationFiche} />
      <button type="button" className="bouton secondaire" disabled={docs.occupe} onClick={() => docs.ouvrirApercuFiche(record)}>
        <Icone nom="apercu" />
        <span>Aperçu</span>
      </button>
      <button type="button" className="bouton secondaire" disabled={docs.occupe} onClick={() => void docs.imprimerFiche(record)}>
        <Icone nom="imprimer" />
        <span>Imprimer</span>
      </button>
      <button type="button" className="bouton primaire" disabled={docs.occupe} onClick={() => void docs.exporterPdfFiche(record)}>
        <Icone nom="document" />
        <span>Exporter PDF</span>
      </button>
    </>
  );
}
