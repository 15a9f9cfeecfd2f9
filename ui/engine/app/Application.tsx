// Root of the interface: the back-request handlers' provider around a composition of the session,
// the layout, the menus, the navigation and the inactivity lock, which draws either the views
// before a session or the frame with the current screen from the registry.
import { Fragment, useCallback, useMemo, useState } from "react";
import { RAISON_MANUELLE } from "../../access/connexion/veille";
import { FournisseurRetour } from "../commun/retour";
import type { Account } from "../donnees/db";
import { moduleParId } from "../registres/catalogue";
import { normaliserRole, permissions as permissionsDuRole } from "../registres/roles";
import type { Structure } from "../registres/structure";
import { Cadre, type ActionsCadre } from "../shell/Cadre";
import { entreeEcran, type ContexteEcran, type EntreeEcran } from "../shell/ecran";
import { vueAvantSession } from "./AvantSession";
import { ECRANS } from "./ecrans";
import { ModaleGarde } from "./ModaleGarde";
import { useDisposition, useReglagesFormulaire, useTheme } from "./useAffichage";
import { useClavier } from "./useClavier";
import { useMenus } from "./useMenus";
import { useNavigation } from "./useNavigation";
import { useSession } from "./useSession";
import { useVerrouInactivite } from "./useVerrouInactivite";

/** `ecrans`: the screen registry (tests give their own). */
export function Application({ ecrans = ECRANS }: { ecrans?: readonly EntreeEcran[] }) {
  return (
    <FournisseurRetour>
      <Racine ecrans={ecrans} />
    </FournisseurRetour>
  );
}

function Racine({ ecrans }: { ecrans: readonly EntreeEcran[] }) {
  const disposition = useDisposition();
  const telephone = disposition === "telephone";
  const session = useSession();
  const { compte } = session;
  const compteId = compte?.id ?? null;
  const theme = useTheme(compteId);
  useReglagesFormulaire(telephone, compteId);
  const clavierOuvert = useClavier();
  const menus = useMenus();
  const permissions = permissionsDuRole(compte?.role);
  const navigation = useNavigation({ ecrans, permissions, estSecondaire: session.estSecondaire, fermerMenus: menus.fermer, chargements: session });

  const { verrouiller: verrouillerSession, terminerAssistant, connecter } = session;
  const { fermer: fermerMenus } = menus;
  const { abandonnerAttente, ouvrirAccueil } = navigation;
  const verrouiller = useCallback(
    (raison: string) => {
      verrouillerSession(raison);
      fermerMenus();
      abandonnerAttente();
    },
    [verrouillerSession, fermerMenus, abandonnerAttente],
  );
  useVerrouInactivite(session.ouverte, verrouiller);
  // A record whose sheet its module opens once shown (the home screen's "À venir" entries).
  const [ficheAOuvrir, setFicheAOuvrir] = useState<{ moduleId: string; id: string } | null>(null);

  const actions: ActionsCadre = useMemo(
    () => ({
      ouvrirEcran: navigation.ouvrirEcran,
      ouvrirModule: navigation.ouvrirModule,
      verrouiller: () => verrouiller(RAISON_MANUELLE),
      basculerTheme: theme.basculer,
      basculerMenu: menus.basculerMenu,
      basculerPlus: menus.basculerPlus,
      fermerMenus: menus.fermer,
      basculerBarre: menus.basculerBarre,
      quitterFormation: navigation.quitterFormation,
    }),
    [navigation.ouvrirEcran, navigation.ouvrirModule, navigation.quitterFormation, verrouiller, theme.basculer, menus],
  );

  const avant = vueAvantSession({
    session,
    disposition,
    onTerminer: async (identifiant: string, pin: string, structure: Structure) => {
      await terminerAssistant(identifiant, pin, structure);
      ouvrirAccueil();
    },
    onConnecte: (c: Account) => {
      connecter(c);
      ouvrirAccueil();
    },
  });
  if (avant !== null || !compte) return avant;

  const module = moduleParId(navigation.moduleId);
  const contexte: ContexteEcran = {
    compte,
    role: normaliserRole(compte.role),
    permissions,
    estSecondaire: session.estSecondaire,
    structure: session.structure,
    telephone,
    modeFormation: navigation.modeFormation,
    module,
    enregistrementsParModule: session.enregistrementsParModule,
    identifiantAppareil: session.identifiantAppareil,
    ouvrirEcran: navigation.ouvrirEcran,
    ouvrirModule: navigation.ouvrirModule,
    rafraichirCompteurs: session.rafraichirCompteurs,
    signalerFormulaireModifie: navigation.signalerFormulaireModifie,
    signalerVueModule: navigation.signalerVueModule,
    entrerFormation: navigation.entrerFormation,
    onStructureChange: session.changerStructure,
    ouvrirFiche: (moduleId, id) => {
      setFicheAOuvrir({ moduleId, id });
      navigation.ouvrirModule(moduleId);
    },
    ficheAOuvrir: ficheAOuvrir?.moduleId === module.id ? ficheAOuvrir.id : undefined,
    ficheOuverte: () => setFicheAOuvrir(null),
  };
  const Ecran = (entreeEcran(ecrans, navigation.ecran) ?? ecrans[0]).Composant;
  return (
    <>
      <Cadre
        etat={{
          ecrans,
          disposition,
          theme: theme.theme,
          ecran: navigation.ecran,
          moduleId: module.id,
          permissions,
          estSecondaire: session.estSecondaire,
          identifiant: compte.identifiant,
          menuOuvert: menus.menuOuvert,
          plusOuvert: menus.plusOuvert,
          barreRepliee: menus.barreRepliee,
          clavierOuvert,
          vueModule: navigation.vueModule,
          modeFormation: navigation.modeFormation,
        }}
        actions={actions}
      >
        <Fragment key={`${navigation.ecran}-${navigation.ouverture}`}>
          <Ecran {...contexte} />
        </Fragment>
      </Cadre>
      {navigation.gardeOuverte && <ModaleGarde onContinuer={abandonnerAttente} onQuitter={navigation.quitterSansEnregistrer} />}
    </>
  );
}
