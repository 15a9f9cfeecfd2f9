// The "Calendrier vaccinal" screen over the shell's context (loaded on demand with the screen): the
// vaccination records (the snapshot's on a collaborator page), the new-record form of the
// vaccination module, the profile form of the growth screen, the PDF through the file saver and the
// print through the documents' print path.
import { exporterPdf } from "../../documents/pdf/exporter";
import { imprimerDocument } from "../../documents/impression/imprimer";
import { messageExportPdf, messageImpression } from "../../documents/modele/messages";
import { maintenantMs } from "../../socle/commun/formats";
import { useEnregistrementsReels } from "../croissance/enregistrements";
import type { ContexteEcran } from "../../socle/shell/ecran";
import { MODULE_VACCINATIONS } from "./calendrier";
import { construireCalendrier, nomFichierCalendrier } from "./document-calendrier";
import { EcranCalendrier } from "./EcranCalendrier";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

/** The growth screen, where the baby's profile is entered. */
const ECRAN_PROFIL = "courbes";

export function CalendrierBranche(c: ContexteEcran) {
  const { lignes, erreur } = useEnregistrementsReels(MODULE_VACCINATIONS, c);
  const { ouvrirNouveau } = c;
  return (
    <>
      {erreur && (
        <BandeauMessage genre="erreur">{erreur}</BandeauMessage>
      )}
      <EcranCalendrier
        structure={c.structure}
        vaccinations={lignes}
        peutEnregistrer={c.permissions.peutEcrire && ouvrirNouveau !== undefined}
        onEnregistrerDose={(valeurs) => ouvrirNouveau?.(MODULE_VACCINATIONS, valeurs)}
        onOuvrirProfil={() => c.ouvrirEcran(ECRAN_PROFIL)}
        onExporterPdf={async (l) => {
          const modele = construireCalendrier(l, c.structure);
          return messageExportPdf(await exporterPdf(modele, nomFichierCalendrier(maintenantMs())), modele.orientation);
        }}
        onImprimer={async (l) => {
          const modele = construireCalendrier(l, c.structure);
          return messageImpression(await imprimerDocument(modele), modele.orientation);
        }}
      />
    </>
  );
}
