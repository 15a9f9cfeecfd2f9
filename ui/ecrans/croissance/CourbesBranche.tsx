// The "Courbes OMS" screen over the shell's context (loaded on demand with the screen). The chart
// PDF wears the documents' band, header and footer.
import { bandeauPdf, doubleFiletPdf, entetePdf, MARGES_PAGE_PDF, piedDePagePdf, titrePdf } from "../../documents/pdf/description";
import type { ContexteEcran } from "../../socle/shell/ecran";
import { EcranCourbesOms } from "./EcranCourbesOms";
import type { Habillage } from "./pdf-courbes";
import { useEnregistrementsReels } from "./enregistrements";
import { enregistrerProfil } from "./profil";
import { MODULE_CROISSANCE } from "../../socle/registres/module-croissance";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

/** The documents' dress: band, organisation header, double rule, title; the numbered footer. */
export const habillageDocuments: Habillage = {
  marges: MARGES_PAGE_PDF,
  entete: (c) => [bandeauPdf(c.orientation), entetePdf(c.structure, c.dateDocument, c.reference), doubleFiletPdf(c.orientation), titrePdf(c.titre)],
  piedDePage: (c) => piedDePagePdf(c.orientation),
};

export function EcranCourbes(c: ContexteEcran) {
  const { lignes, erreur } = useEnregistrementsReels(MODULE_CROISSANCE, c);
  return (
    <>
      {erreur && (
        <BandeauMessage genre="erreur">{erreur}</BandeauMessage>
      )}
      <EcranCourbesOms
        structure={c.structure}
        mesures={lignes}
        peutModifierProfil={!c.estSecondaire && c.permissions.peutGererParametres}
        onEnregistrerProfil={async (s) => {
          await enregistrerProfil(s, c.compte.identifiant);
          c.changerStructure(s);
        }}
        habillagePdf={habillageDocuments}
      />
    </>
  );
}
