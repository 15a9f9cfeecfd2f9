// The "Courbes OMS" screen's registry entry: reached from the growth module's tools and sheets and
// from its help page, not from the menus. The chart PDF wears the documents' band, header and footer.
import { bandeauPdf, doubleFiletPdf, entetePdf, MARGES_PAGE_PDF, piedDePagePdf, titrePdf } from "../../documents/pdf/description";
import { ECRAN_SECONDAIRE, type ContexteEcran, type EntreeEcran } from "../shell/ecran";
import { EcranCourbesOmsDiffere } from "./EcranCourbesOmsDiffere";
import type { Habillage } from "./pdf-courbes";
import { useEnregistrementsReels } from "./enregistrements";
import { enregistrerProfil } from "./profil";

export const ECRAN_COURBES = "courbes";
export const MODULE_CROISSANCE = "module2";

/** The documents' dress: band, organisation header, double rule, title; the numbered footer. */
export const habillageDocuments: Habillage = {
  marges: MARGES_PAGE_PDF,
  entete: (c) => [bandeauPdf(c.orientation), entetePdf(c.structure, c.dateDocument, c.reference), doubleFiletPdf(c.orientation), titrePdf(c.titre)],
  piedDePage: (c) => piedDePagePdf(c.orientation),
};

function EcranCourbes(c: ContexteEcran) {
  const { lignes, erreur } = useEnregistrementsReels(MODULE_CROISSANCE, c);
  return (
    <>
      {erreur && (
        <div className="bandeau-message erreur" role="alert">
          <span>{erreur}</span>
        </div>
      )}
      <EcranCourbesOmsDiffere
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

export const ecranCourbes: EntreeEcran = {
  ecran: ECRAN_COURBES,
  titreDefaut: "Courbes OMS",
  ...ECRAN_SECONDAIRE,
  Composant: EcranCourbes,
};
