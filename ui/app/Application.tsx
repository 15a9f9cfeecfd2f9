// Root of the interface: the back-request handlers' provider around a composition of the session,
// the layout, the menus, the navigation and the inactivity lock, which draws either the views
// before a session or the frame with the current screen from the registry.
import { Fragment, useCallback, useEffect, useMemo, useState } from "react";
import { BandeauWifi } from "../access/client-wifi/BandeauWifi";
import { compterTables } from "../access/client-wifi/file-hors-ligne";
import { PageRejoindre } from "../ecrans/rejoindre/PageRejoindre";
import { ClientWifi } from "../access/client-wifi/session";
import { useEtatClientWifi, useMinuteriesClientWifi } from "../access/client-wifi/useClientWifi";
import { FournisseurEquipe } from "../ecrans/equipe/ecran";
import { resoudreConflit } from "../access/synchro/conflits";
import type { ChoixConflit, Conflit } from "../access/synchro/fusion";
import { ModaleConflitsSync } from "../access/synchro/ModaleConflitsSync";
import { useConflitsEnAttente } from "../access/synchro/useConflitsEnAttente";
import { RAISON_MANUELLE } from "../access/connexion/veille";
import { ETAPES_RETOUR, FournisseurRetour, useRetour } from "../socle/commun/retour";
import type { Account } from "../socle/donnees/db";
import { moduleParId } from "../socle/registres/catalogue";
import type { Valeurs } from "../socle/registres/catalogue-types";
import { normaliserRole, permissions as permissionsDuRole } from "../socle/registres/roles";
import type { Structure } from "../socle/registres/structure";
import { Cadre, type ActionsCadre } from "../socle/shell/Cadre";
import { entreeEcran, type ContexteEcran, type EntreeEcran } from "../socle/shell/ecran";
import { prechargerEcrans } from "../socle/shell/ecran-differe";
import { ZoneEcran } from "../socle/shell/ZoneEcran";
import { vueAvantSession } from "./AvantSession";
import { ECRANS } from "./ecrans";
import { ModaleGarde } from "./ModaleGarde";
import { useDisposition, useReglagesFormulaire, useTheme } from "./useAffichage";
import { useClavier } from "./useClavier";
import { useEchangeProprietaire } from "./useEchangeProprietaire";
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
  const conflits = useConflitsEnAttente();
  // A collaborator's Wi-Fi session; unused (and idle) on the owner's PC.
  const [client] = useState(() => new ClientWifi({ charger: (c, i) => fetch(c, i), surConflits: conflits.ajouter }));
  const session = useSession({ demarrerCollaborateur: () => client.demarrer() });
  const wifi = useEtatClientWifi(client);
  const collaborateur = session.estSecondaire;
  const wifiOuverte = collaborateur && wifi.jeton !== null && wifi.compte !== null;
  useMinuteriesClientWifi(client, wifiOuverte);
  const echange = useEchangeProprietaire(session, conflits.ajouter);
  const compte: Account | null = collaborateur ? (wifiOuverte && wifi.compte ? compteCollaborateur(wifi.compte) : null) : session.compte;
  // Pending conflicts belong to the session that met them.
  const viderConflits = conflits.vider;
  useEffect(() => {
    if (collaborateur && wifi.jeton === null) viderConflits();
  }, [collaborateur, wifi.jeton, viderConflits]);
  useRetour(ETAPES_RETOUR.conflits, conflits.conflits.length > 0, () => conflits.vider());
  const compteId = compte?.id ?? null;
  const theme = useTheme(compteId);
  useReglagesFormulaire(telephone, compteId);
  const clavierOuvert = useClavier();
  const menus = useMenus();
  // The screens loaded on demand are fetched once the first screen (past the start reads) is on screen.
  const demarre = session.demarre;
  useEffect(() => (demarre ? prechargerEcrans(ecrans) : undefined), [demarre, ecrans]);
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
  // A new record whose form its module opens once shown (the vaccination calendar's doses).
  const [nouveauAOuvrir, setNouveauAOuvrir] = useState<{ moduleId: string; valeurs: Valeurs } | null>(null);

  const actions: ActionsCadre = useMemo(
    () => ({
      ouvrirEcran: navigation.ouvrirEcran,
      ouvrirModule: navigation.ouvrirModule,
      verrouiller: () => (collaborateur ? void client.deconnecter() : verrouiller(RAISON_MANUELLE)),
      basculerTheme: theme.basculer,
      basculerMenu: menus.basculerMenu,
      basculerPlus: menus.basculerPlus,
      fermerMenus: menus.fermer,
      basculerBarre: menus.basculerBarre,
      quitterFormation: navigation.quitterFormation,
    }),
    [navigation.ouvrirEcran, navigation.ouvrirModule, navigation.quitterFormation, verrouiller, theme.basculer, menus, collaborateur, client],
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
    collaborateurConnecte: wifiOuverte,
    pageRejoindre: (
      <PageRejoindre
        key={wifi.messageRejoindre}
        structureNom={session.rejoindre.structureNom}
        inviteParam={session.rejoindre.inviteParam}
        messageInitial={wifi.messageRejoindre}
        onConnecteWifi={(r) => {
          void client.connecte(r);
          ouvrirAccueil();
        }}
      />
    ),
  });

  const { afficherMessage, signalerDonneesModifiees } = echange;
  const utilisateur = compte?.identifiant ?? "";
  const modaleConflits = (
    <ModaleConflitsSync
      conflits={conflits.conflits}
      onFermer={() => void conflits.vider()}
      onResoudre={async (k: Conflit, ch: ChoixConflit) => {
        const message = await resoudreConflit(k, ch, {
          utilisateur,
          resoudreWifi: collaborateur && wifi.jeton ? client.resoudreConflit : undefined,
          appareilMaitre: !collaborateur,
        });
        conflits.retirerPremier();
        if (message !== null) afficherMessage(message);
        if (!collaborateur) {
          void session.rafraichirCompteurs();
          signalerDonneesModifiees();
        }
      }}
    />
  );
  if (avant !== null || !compte)
    return (
      <>
        {avant}
        {modaleConflits}
      </>
    );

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
    enregistrementsParModule: collaborateur ? compterTables(wifi.tables) : session.enregistrementsParModule,
    identifiantAppareil: session.identifiantAppareil,
    ouvrirEcran: navigation.ouvrirEcran,
    ouvrirModule: navigation.ouvrirModule,
    // On a collaborator's page the counts follow the server's tables, refreshed every 4 s.
    rafraichirCompteurs: collaborateur ? async () => undefined : session.rafraichirCompteurs,
    signalerDonneesModifiees,
    revisionDonneesExternes: echange.revisionDonneesExternes,
    ...(collaborateur ? { tablesExternes: wifi.tables, onMutationExterne: client.ecrire, enLigne: wifi.enLigne, enAttenteWifi: wifi.enAttente, structure: wifi.structure } : {}),
    signalerFormulaireModifie: navigation.signalerFormulaireModifie,
    signalerVueModule: navigation.signalerVueModule,
    entrerFormation: navigation.entrerFormation,
    changerStructure: session.changerStructure,
    ouvrirFiche: (moduleId, id) => {
      setFicheAOuvrir({ moduleId, id });
      navigation.ouvrirModule(moduleId);
    },
    ficheAOuvrir: ficheAOuvrir?.moduleId === module.id ? ficheAOuvrir.id : undefined,
    ficheOuverte: () => setFicheAOuvrir(null),
    ouvrirNouveau: (moduleId, valeurs) => {
      setNouveauAOuvrir({ moduleId, valeurs });
      navigation.ouvrirModule(moduleId);
    },
    nouveauAOuvrir: nouveauAOuvrir?.moduleId === module.id ? nouveauAOuvrir.valeurs : undefined,
    nouveauOuvert: () => setNouveauAOuvrir(null),
  };
  const Ecran = (entreeEcran(ecrans, navigation.ecran) ?? ecrans[0]).Composant;
  return (
    <FournisseurEquipe valeur={echange.equipe}>
      <Cadre
        bandeau={
          wifiOuverte && wifi.compte ? (
            <BandeauWifi
              nomComplet={wifi.compte.nom_complet}
              role={wifi.compte.role}
              enLigne={wifi.enLigne}
              enAttente={wifi.enAttente}
              synchro={wifi.synchro}
              onSynchroniser={() => void client.synchroniserMaintenant()}
              onDeconnexion={() => void client.deconnecter()}
            />
          ) : undefined
        }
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
          <ZoneEcran>
            <Ecran {...contexte} />
          </ZoneEcran>
        </Fragment>
      </Cadre>
      {navigation.gardeOuverte && <ModaleGarde onContinuer={abandonnerAttente} onQuitter={navigation.quitterSansEnregistrer} />}
      {modaleConflits}
    </FournisseurEquipe>
  );
}

/** A collaborator's account as the server sent it, in the shape the screens read. */
function compteCollaborateur(c: { id: string; identifiant: string; nom_complet: string; role: string }): Account {
  return {
    id: c.id,
    identifiant: c.identifiant,
    nom_affiche: c.nom_complet,
    nom_complet: c.nom_complet,
    role: c.role,
    sel_hex: "",
    pin_hash_hex: "",
    actif: true,
    cree_le: "",
  };
}
