// The home screen's registry entry.
import { chargerExemples } from "../donnees/db";
import { ECRAN_ACCUEIL, type ContexteEcran, type EntreeEcran } from "../shell/ecran";
import { Accueil } from "./Accueil";

function EcranAccueil(c: ContexteEcran) {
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
    />
  );
}

export const ecranAccueil: EntreeEcran = {
  ecran: ECRAN_ACCUEIL,
  titreDefaut: "Tableau de bord",
  estSecondaire: false,
  afficherBarreContextuelle: false,
  afficherBarreInferieure: true,
  afficherBoutonAccueil: false,
  menu: { icone: "accueil", menuPlus: "Tableau de bord" },
  chargerALOuverture: (shell) => void shell.rafraichirCompteurs(),
  Composant: EcranAccueil,
};
