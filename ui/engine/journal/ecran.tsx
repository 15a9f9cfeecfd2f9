// The audit journal screen's registry entry.
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../shell/ecran";
import { EcranJournal } from "./EcranJournal";

export const ecranJournal: EntreeEcran = {
  ecran: "journal",
  titreDefaut: "Journal d'audit SHA-256",
  ...ECRAN_SECONDAIRE,
  permission: "peutVoirAudit",
  proprietaireSeulement: true,
  menu: { icone: "journal", menuPrincipal: "Journal SHA-256", menuPlus: "Audit SHA-256", barreLaterale: "Audit" },
  Composant: EcranJournal,
};
