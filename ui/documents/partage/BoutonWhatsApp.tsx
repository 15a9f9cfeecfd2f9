// The "WhatsApp" action of a record sheet: shares the record's summary and hands the outcome to the
// screen, which shows it in its message banner.
import { useState } from "react";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { Icone } from "../../socle/commun/Icone";
import type { Structure } from "../../socle/registres/structure";
import { partagerFiche } from "./whatsapp";
import type { ResultatOperation } from "../../socle/commun/adresse-externe";

export interface ProprietesBoutonWhatsApp {
  module: ModuleDefinition;
  record: Valeurs;
  structure: Structure;
  devise: string;
  onResultat: (resultat: ResultatOperation) => void;
  /** Shares the record; the real sharing by default. */
  partager?: typeof partagerFiche;
}

export function BoutonWhatsApp({ module, record, structure, devise, onResultat, partager = partagerFiche }: ProprietesBoutonWhatsApp) {
  const [occupe, setOccupe] = useState(false);
  async function cliquer() {
    setOccupe(true);
    try {
      onResultat(await partager(module, record, structure, devise));
    } finally {
      setOccupe(false);
    }
  }
  return (
    <button type="button" className="bouton secondaire" disabled={occupe} onClick={cliquer}>
      <Icone nom="partage" />
      <span>WhatsApp</span>
    </button>
  );
}
