// The home screen's registry entry.
import { useMemo } from "react";
import { entreesCalendrier } from "../calendrier/calendrier";
import { ECRAN_CALENDRIER } from "../calendrier/ecran";
import { CarteAVenir, LigneProfilBebe } from "../croissance";
import { useEnregistrementsReels } from "../croissance/enregistrements";
import { chargerExemples } from "../../socle/donnees/db";
import { ECRAN_ACCUEIL, type ContexteEcran, type EntreeEcran } from "../../socle/shell/ecran";
import { Accueil } from "./Accueil";

function EcranAccueil(c: ContexteEcran) {
  const vaccinations = useEnregistrementsReels("module1", c);
  const visites = useEnregistrementsReels("module4", c);
  // With a date of birth, the calendar's contacts stand for the boosters.
  const naissance = c.structure.bebeNaissance;
  const contacts = useMemo(() => entreesCalendrier(naissance, vaccinations.lignes), [naissance, vaccinations.lignes]);
  return (
    <Accueil
      structure={c.structure}
      nomComplet={c.compte.nom_complet}
      role={c.role}
      telephone={c.telephone}
      enregistrementsParModule={c.enregistrementsParModule}
      estSecondaire={c.estSecondaire}
      enLigne={c.enLigne ?? true}
      peutEcrire={c.permissions.peutEcrire}
      identifiantAppareil={c.identifiantAppareil}
      onChargerExemples={async () => {
        await chargerExemples(c.compte.identifiant);
        await c.rafraichirCompteurs();
      }}
      onOuvrirModule={c.ouvrirModule}
      onOuvrirAide={() => c.ouvrirEcran("aide")}
      sousTitre={<LigneProfilBebe structure={c.structure} />}
      aVenir={
        <CarteAVenir
          vaccinations={vaccinations.lignes}
          visites={visites.lignes}
          onOuvrir={c.ouvrirFiche}
          contacts={contacts}
          onOuvrirCalendrier={() => c.ouvrirEcran(ECRAN_CALENDRIER)}
        />
      }
    />
  );
}

export const ecranAccueil: EntreeEcran = {
  ecran: ECRAN_ACCUEIL,
  titreDefaut: "Tableau de bord",
  estAnnexe: false,
  afficherBarreContextuelle: false,
  afficherBarreInferieure: true,
  afficherBoutonAccueil: false,
  menu: { icone: "accueil", menuPlus: "Tableau de bord" },
  chargerALOuverture: (shell) => void shell.rafraichirCompteurs(),
  Composant: EcranAccueil,
};
