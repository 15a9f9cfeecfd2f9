// The audit journal screen's registry entry; the screen's code loads on demand.
import { ECRAN_SECONDAIRE, type EntreeEcran } from "../../socle/shell/ecran";
import { ecranDiffere } from "../../socle/shell/ecran-differe";

export const ecranJournal: EntreeEcran = {
  ecran: "journal",
  titreDefaut: "Journal d'audit SHA-256",
  ...ECRAN_SECONDAIRE,
  permission: "peutVoirAudit",
  proprietaireSeulement: true,
  menu: { icone: "journal", menuPrincipal: "Journal SHA-256", menuPlus: "Audit SHA-256", barreLaterale: "Audit" },
  ...ecranDiffere(() => import("./EcranJournal").then((m) => m.EcranJournal)),
};
