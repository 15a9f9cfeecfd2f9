// Root of the interface: boots, decides which of the top-level states the page is in, keeps the
// current screen and the navigation stack, carries the back request and the navigation guard,
// watches activity and hands each screen what it needs.
import { Fragment, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { AssistantDemarrage } from "../../access/connexion/AssistantDemarrage";
import { EcranVerrouillage } from "../../access/connexion/EcranVerrouillage";
import type { Compte } from "../../access/connexion/compte";
import { detecterCollaborateur } from "../../access/client-wifi/detection";
import { creerProprietaire } from "../../access/connexion/proprietaire";
import { activite, changementVisibilite, controlePeriodique, nouvelleVeille, type EtatVeille } from "../../access/connexion/veille";
import { identifiantAppareil } from "../commun/appareil";
import { CATALOGUE, moduleParId } from "../registres/catalogue";
import { chargerExemples, lireMeta, lireStructure, listerComptes } from "../donnees/db";
import { hotePresent } from "../commun/hote";
import { normaliserRole, permissions } from "../registres/roles";
import { structureParDefaut, type Structure } from "../registres/structure";
import {
  ajusterTitre,
  basculerTheme,
  chargerReglages,
  chargerTheme,
  clavierOuvert as calculerClavier,
  disposition as calculerDisposition,
  enregistrerReglages,
  enregistrerTheme,
  type Theme,
} from "../shell/affichage";
import { Cadre, EnteteReduite, type ActionsCadre, type EtatCadre } from "../shell/Cadre";
import {
  APPLICATION,
  LIMITE_INACTIVITE_MS,
  PERIODE_VEILLE_MS,
  RAISON_ARRIERE_PLAN,
  RAISON_DEMARRAGE,
  RAISON_INACTIVITE,
  RAISON_MANUELLE,
  TITRE_PAGE,
  type Ecran,
} from "../commun/constantes";
import { compterModules } from "../donnees/comptages";
import { etatServeurInitial, lireEtatServeur, type EtatServeurLan } from "../../access/equipe/etat-serveur";
import { rendreEcran } from "./ecrans";
import { ModaleGarde } from "../commun/Modale";
import { depiler, ecranAutorise, empiler, type Emplacement } from "../shell/navigation";
import { CLE_SESSION_UID, ecrireCle, lireCle, retirerCle } from "../commun/stockage";
import {
  ATTRIBUT_CALENDRIER_OUVERT,
  EVENEMENT_RETOUR,
  EVENEMENT_RETOUR_CALENDRIER,
  EVENEMENT_RETOUR_MODULE,
} from "../commun/retour";
import type { VueModule } from "../shell/ecran";

interface Navigation {
  ecran: Ecran;
  moduleId: string;
  pile: Emplacement[];
}

interface Fenetre {
  largeur: number;
  hauteur: number;
  grossier: boolean;
}

function mesurerFenetre(): Fenetre {
  let grossier = false;
  try {
    grossier = window.matchMedia?.("(pointer: coarse)").matches ?? false;
  } catch {
    grossier = false;
  }
  return { largeur: window.innerWidth, hauteur: window.innerHeight, grossier };
}

function ici(n: Navigation): Emplacement {
  return n.ecran === "module" ? { ecran: "module", moduleId: n.moduleId } : { ecran: n.ecran };
}

function defilerEnHaut(): void {
  try {
    window.scrollTo(0, 0);
  } catch {
    /* not available */
  }
}

export function Application() {
  // ------------------------------------------------------------------ state
  const [demarre, setDemarre] = useState(false);
  const [erreurDemarrage, setErreurDemarrage] = useState("");
  const [estSecondaire, setEstSecondaire] = useState(false);
  const [compte, setCompte] = useState<Compte | null>(null);
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [verrouille, setVerrouille] = useState(false);
  const [raison, setRaison] = useState("");
  const [nav, setNav] = useState<Navigation>({ ecran: "accueil", moduleId: CATALOGUE[0].id, pile: [] });
  const [vueModule, setVueModule] = useState<VueModule>("liste");
  const [formModifie, setFormModifie] = useState(false);
  const [enAttente, setEnAttente] = useState<(() => void) | null>(null);
  const [menuOuvert, setMenuOuvert] = useState(false);
  const [plusOuvert, setPlusOuvert] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [fenetre, setFenetre] = useState<Fenetre>(() => mesurerFenetre());
  const [theme, setTheme] = useState<Theme>(() => chargerTheme(null));
  const [clavier, setClavier] = useState(false);
  const [modeFormation, setModeFormation] = useState(false);
  const [compteurs, setCompteurs] = useState<{ [moduleId: string]: number }>({});
  const [structure, setStructure] = useState<Structure>(() => structureParDefaut());
  // Held for the team screen and the owner-side exchange, which read them.
  const [, setEtatServeur] = useState<EtatServeurLan>(() => etatServeurInitial());
  const [, setInvitations] = useState<unknown[]>([]);
  const [appareil, setAppareil] = useState("");
  // Bumped at every open screen, so that a screen opened again reloads what it shows.
  const [ouverture, setOuverture] = useState(0);

  const dispo = calculerDisposition(fenetre.largeur, fenetre.hauteur, fenetre.grossier);
  const telephone = dispo === "telephone";
  const droits = permissions(compte?.role);
  const role = normaliserRole(compte?.role);

  // The latest values, for window listeners and held actions.
  const courant = useRef({ nav, formModifie, enAttente, menuOuvert, plusOuvert, droits, estSecondaire, compte, telephone });
  courant.current = { nav, formModifie, enAttente, menuOuvert, plusOuvert, droits, estSecondaire, compte, telephone };
  const veille = useRef<EtatVeille>(nouvelleVeille(Date.now()));

  const rafraichirCompteurs = useCallback(async () => {
    try {
      setCompteurs(await compterModules());
    } catch {
      /* counts stay as they were; the screens report their own failures */
    }
  }, []);

  // ------------------------------------------------------------------ boot
  const bootLance = useRef(false);
  useEffect(() => {
    if (bootLance.current) return;
    bootLance.current = true;
    document.title = TITRE_PAGE;
    (async () => {
      const detection = await detecterCollaborateur({
        hotePresent: hotePresent(),
        adresse: window.location.href,
        marqueurServeur: document.querySelector('meta[name="kalixo-wifi-host"]') !== null,
        charger: (chemin, init) => fetch(chemin, init),
      });
      if (detection.estSecondaire) {
        setEstSecondaire(true);
        setDemarre(true);
        return;
      }
      const tous = await listerComptes();
      setComptes(tous);
      if (tous.length > 0) {
        const uid = lireCle("session", CLE_SESSION_UID);
        const ouvert = tous.find((c) => c.id === uid && c.actif === true);
        if (ouvert) {
          setCompte(ouvert);
          setVerrouille(false);
        } else {
          setCompte(tous[0]);
          setVerrouille(true);
          setRaison(RAISON_DEMARRAGE);
        }
      }
      setStructure(await lireStructure());
      const invitations = await lireMeta("invitations_equipe");
      if (Array.isArray(invitations)) setInvitations(invitations);
      setAppareil(identifiantAppareil());
      if (hotePresent()) {
        try {
          setEtatServeur(await lireEtatServeur());
        } catch {
          /* the server status stays at rest */
        }
      }
      veille.current = nouvelleVeille(Date.now());
      await rafraichirCompteurs();
      setDemarre(true);
    })().catch((e: unknown) => {
      setErreurDemarrage(
        `Impossible d'ouvrir les données locales de l'application : ${e instanceof Error ? e.message : String(e)}`,
      );
    });
  }, [rafraichirCompteurs]);

  // ------------------------------------------------------------------ display preferences
  const compteId = compte?.id ?? null;
  useLayoutEffect(() => {
    // Account changed (or none yet): its own preferences are loaded first, then stored.
    const t = chargerTheme(compteId);
    setTheme(t);
    document.documentElement.setAttribute("data-theme", t);
    if (compteId) enregistrerTheme(t, compteId);
  }, [compteId]);

  const changerTheme = useCallback(() => {
    setTheme((t) => {
      const suite = basculerTheme(t);
      document.documentElement.setAttribute("data-theme", suite);
      enregistrerTheme(suite, courant.current.compte?.id ?? null);
      return suite;
    });
  }, []);

  useLayoutEffect(() => {
    const r = chargerReglages(telephone, compteId);
    const propres = enregistrerReglages(r, telephone, compteId);
    const racine = document.documentElement.style;
    racine.setProperty("--hauteur-champ", `${propres.hauteurChampPx}px`);
    racine.setProperty("--espacement-libelle", `${propres.espacementLibellePx}px`);
  }, [telephone, compteId]);

  useEffect(() => {
    const surTaille = () => setFenetre(mesurerFenetre());
    window.addEventListener("resize", surTaille);
    window.addEventListener("orientationchange", surTaille);
    return () => {
      window.removeEventListener("resize", surTaille);
      window.removeEventListener("orientationchange", surTaille);
    };
  }, []);

  useLayoutEffect(() => {
    document.documentElement.setAttribute("data-disposition", dispo);
  }, [dispo]);

  // Title fitting, phone layout only.
  useLayoutEffect(() => {
    const titre = document.querySelector<HTMLElement>("[data-titre-entete]");
    if (!titre) return;
    titre.style.fontSize = "";
    titre.style.letterSpacing = "";
    if (!telephone) return;
    const final = ajusterTitre(titre.clientWidth, (e) => {
      titre.style.fontSize = `${e.taillePx}px`;
      titre.style.letterSpacing = e.espacementEm === 0 ? "normal" : `${e.espacementEm}em`;
      return titre.scrollWidth;
    });
    titre.style.fontSize = `${final.taillePx}px`;
    titre.style.letterSpacing = final.espacementEm === 0 ? "normal" : `${final.espacementEm}em`;
  }, [telephone, fenetre, compteId, demarre, verrouille, nav.ecran]);

  // On-screen keyboard.
  useEffect(() => {
    let attente: ReturnType<typeof setTimeout> | null = null;
    const evaluer = (focus: Element | null) => {
      const el = focus as HTMLInputElement | null;
      const ouvert = calculerClavier(
        window.innerWidth,
        window.innerHeight,
        window.visualViewport ? window.visualViewport.height : null,
        el && el.tagName ? { tagName: el.tagName, type: el.type } : null,
      );
      document.documentElement.classList.toggle("kalixo-kb-open", ouvert);
      setClavier(ouvert);
    };
    const surFocus = (e: FocusEvent) => {
      if (attente) clearTimeout(attente);
      attente = null;
      evaluer(e.target as Element | null);
    };
    const surSortie = () => {
      if (attente) clearTimeout(attente);
      attente = setTimeout(() => {
        attente = null;
        evaluer(document.activeElement);
      }, 40);
    };
    const surTaille = () => evaluer(document.activeElement);
    window.addEventListener("focusin", surFocus);
    window.addEventListener("focusout", surSortie);
    window.addEventListener("resize", surTaille);
    window.visualViewport?.addEventListener("resize", surTaille);
    return () => {
      if (attente) clearTimeout(attente);
      window.removeEventListener("focusin", surFocus);
      window.removeEventListener("focusout", surSortie);
      window.removeEventListener("resize", surTaille);
      window.visualViewport?.removeEventListener("resize", surTaille);
    };
  }, []);

  // ------------------------------------------------------------------ session
  const fermerMenus = useCallback(() => {
    setMenuOuvert(false);
    setPlusOuvert(false);
  }, []);

  const verrouillerAvec = useCallback(
    (motif: string) => {
      retirerCle("session", CLE_SESSION_UID);
      setRaison(motif);
      setVerrouille(true);
      fermerMenus();
      setEnAttente(null);
      // The lock screen offers the accounts as they are now.
      listerComptes()
        .then(setComptes)
        .catch(() => undefined);
    },
    [fermerMenus],
  );

  // Escape closes an open menu drawer.
  useEffect(() => {
    const surTouche = (e: KeyboardEvent) => {
      const c = courant.current;
      if (e.key === "Escape" && (c.menuOuvert || c.plusOuvert)) fermerMenus();
    };
    window.addEventListener("keydown", surTouche);
    return () => window.removeEventListener("keydown", surTouche);
  }, [fermerMenus]);

  const ouvertSession = demarre && !estSecondaire && compte !== null && !verrouille;
  useEffect(() => {
    if (!ouvertSession) return;
    veille.current = nouvelleVeille(Date.now());
    const surActivite = () => {
      veille.current = activite(veille.current, Date.now());
    };
    const surVisibilite = () => {
      const r = changementVisibilite(veille.current, document.visibilityState === "hidden", Date.now(), LIMITE_INACTIVITE_MS);
      veille.current = r.etat;
      if (r.verdict === "arriere-plan") verrouillerAvec(RAISON_ARRIERE_PLAN);
    };
    const minuterie = setInterval(() => {
      if (controlePeriodique(veille.current, Date.now(), LIMITE_INACTIVITE_MS) === "inactivite") verrouillerAvec(RAISON_INACTIVITE);
    }, PERIODE_VEILLE_MS);
    window.addEventListener("pointerdown", surActivite, true);
    window.addEventListener("keydown", surActivite, true);
    document.addEventListener("visibilitychange", surVisibilite);
    return () => {
      clearInterval(minuterie);
      window.removeEventListener("pointerdown", surActivite, true);
      window.removeEventListener("keydown", surActivite, true);
      document.removeEventListener("visibilitychange", surVisibilite);
    };
  }, [ouvertSession, verrouillerAvec]);

  const ouvrirAccueil = useCallback(() => {
    setNav((n) => ({ ...n, ecran: "accueil", pile: [] }));
    setFormModifie(false);
    setVueModule("liste");
    fermerMenus();
    defilerEnHaut();
  }, [fermerMenus]);

  const terminerAssistant = useCallback(
    async (identifiant: string, pin: string, s: Structure) => {
      const c = await creerProprietaire(identifiant, pin, s);
      ecrireCle("session", CLE_SESSION_UID, c.id);
      // Counted before the switch, so that the wizard is done (and its draft gone) by the time
      // the home screen shows.
      await rafraichirCompteurs();
      veille.current = nouvelleVeille(Date.now());
      setCompte(c);
      setComptes([c]);
      setVerrouille(false);
      setRaison("");
      setStructure(s);
      ouvrirAccueil();
    },
    [ouvrirAccueil, rafraichirCompteurs],
  );

  const connecte = useCallback(
    (c: Compte) => {
      ecrireCle("session", CLE_SESSION_UID, c.id);
      veille.current = nouvelleVeille(Date.now());
      setCompte(c);
      setVerrouille(false);
      setRaison("");
      ouvrirAccueil();
      void rafraichirCompteurs();
    },
    [ouvrirAccueil, rafraichirCompteurs],
  );

  // ------------------------------------------------------------------ navigation
  const garder = useCallback(
    (action: () => void) => {
      const c = courant.current;
      if (c.nav.ecran === "module" && c.formModifie) {
        fermerMenus();
        setEnAttente(() => action);
        return;
      }
      action();
    },
    [fermerMenus],
  );

  const ouvrirEcran = useCallback(
    (cible: Ecran, reinitialiser = false) => {
      const c = courant.current;
      if (!ecranAutorise(cible, c.droits, c.estSecondaire)) return;
      garder(() => {
        setNav((n) => ({
          ...n,
          ecran: cible,
          pile: reinitialiser || cible === "accueil" ? [] : empiler(n.pile, ici(n), { ecran: cible }),
        }));
        setFormModifie(false);
        setVueModule("liste");
        setOuverture((o) => o + 1);
        fermerMenus();
        defilerEnHaut();
        if (cible === "accueil") void rafraichirCompteurs();
        if (cible === "equipe")
          listerComptes()
            .then(setComptes)
            .catch(() => undefined);
      });
    },
    [garder, fermerMenus, rafraichirCompteurs],
  );

  const ouvrirModule = useCallback(
    (moduleId: string) => {
      garder(() => {
        setNav((n) => ({
          ecran: "module",
          moduleId,
          pile: empiler(n.pile, ici(n), { ecran: "module", moduleId }),
        }));
        setFormModifie(false);
        setVueModule("liste");
        setOuverture((o) => o + 1);
        fermerMenus();
        defilerEnHaut();
      });
    },
    [garder, fermerMenus],
  );

  // The back request, in its order of precedence.
  useEffect(() => {
    const surRetour = () => {
      const c = courant.current;
      if (document.querySelector(`[${ATTRIBUT_CALENDRIER_OUVERT}]`)) {
        window.dispatchEvent(new Event(EVENEMENT_RETOUR_CALENDRIER));
        return;
      }
      if (c.enAttente) {
        setEnAttente(null);
        return;
      }
      if (c.menuOuvert || c.plusOuvert) {
        fermerMenus();
        return;
      }
      const evenement = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
      if (!window.dispatchEvent(evenement)) return;
      const { precedent, pile } = depiler(c.nav.pile, c.nav.ecran);
      if (!precedent) return;
      setNav((n) => ({
        ecran: precedent.ecran,
        moduleId: precedent.ecran === "module" && precedent.moduleId ? precedent.moduleId : n.moduleId,
        pile,
      }));
      setFormModifie(false);
      setVueModule("liste");
      if (precedent.ecran === "accueil") void rafraichirCompteurs();
    };
    window.addEventListener(EVENEMENT_RETOUR, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, surRetour);
  }, [fermerMenus, rafraichirCompteurs]);

  const actions: ActionsCadre = useMemo(
    () => ({
      ouvrirEcran,
      ouvrirModule,
      retour: () => window.dispatchEvent(new Event(EVENEMENT_RETOUR)),
      verrouiller: () => verrouillerAvec(RAISON_MANUELLE),
      basculerTheme: changerTheme,
      basculerMenu: () => {
        setPlusOuvert(false);
        setMenuOuvert((o) => !o);
      },
      basculerPlus: () => {
        setMenuOuvert(false);
        setPlusOuvert((o) => !o);
      },
      fermerMenus,
      basculerBarre: () => setBarreRepliee((r) => !r),
      quitterFormation: () => setModeFormation(false),
    }),
    [ouvrirEcran, ouvrirModule, verrouillerAvec, changerTheme, fermerMenus],
  );

  // ------------------------------------------------------------------ drawing
  let contenu;
  if (!demarre) {
    contenu = erreurDemarrage ? (
      <div className="ecran-acces">
        <p className="erreur-formulaire" role="alert">
          {erreurDemarrage}
        </p>
      </div>
    ) : (
      <p className="chargement-initial">Chargement de {APPLICATION.nom}...</p>
    );
  } else if (estSecondaire && !compte) {
    contenu = (
      <div className="cadre cadre-reduit">
        <EnteteReduite disposition={dispo} />
        <main className="cadre-principal">
          <div className="ecran-acces">
            <div className="carte carte-acces">
              <h1>Rejoindre l'équipe</h1>
            </div>
          </div>
        </main>
      </div>
    );
  } else if (!compte) {
    contenu = (
      <div className="cadre cadre-reduit">
        <EnteteReduite disposition={dispo} />
        <main className="cadre-principal">
          <AssistantDemarrage onTerminer={terminerAssistant} />
        </main>
      </div>
    );
  } else if (verrouille) {
    contenu = (
      <div className="cadre cadre-reduit">
        <EnteteReduite disposition={dispo} />
        <main className="cadre-principal">
          <EcranVerrouillage comptes={comptes} raisonVerrouillage={raison} onConnecte={connecte} />
        </main>
      </div>
    );
  } else {
    const etat: EtatCadre = {
      disposition: dispo,
      theme,
      ecran: nav.ecran,
      moduleId: moduleParId(nav.moduleId).id,
      droits,
      estSecondaire,
      identifiant: compte.identifiant,
      menuOuvert,
      plusOuvert,
      barreRepliee,
      clavierOuvert: clavier,
      vueModule,
      modeFormation,
    };
    contenu = (
      <>
        <Cadre etat={etat} actions={actions}>
          <Fragment key={`${nav.ecran}-${ouverture}`}>
          {rendreEcran(nav.ecran, {
            accueil: {
              structure,
              nomComplet: compte.nom_complet,
              role,
              telephone,
              comptes: compteurs,
              estSecondaire,
              enLigne: true,
              peutEcrire: droits.peutEcrire,
              identifiantAppareil: appareil,
              onChargerExemples: async () => {
                await chargerExemples(compte.identifiant);
                await rafraichirCompteurs();
              },
              onOuvrirModule: ouvrirModule,
              onOuvrirAide: () => ouvrirEcran("aide"),
            },
            module: {
              config: moduleParId(nav.moduleId),
              utilisateur: compte.identifiant,
              role,
              devise: structure.devise,
              structure,
              modeFormation,
              onDirtyChange: setFormModifie,
              onVueChange: (vue) => setVueModule(vue),
              onEntrainerFormulaire: (moduleId) => {
                setNav((n) => ({ ...n, moduleId }));
                setModeFormation(true);
              },
              onDonneesModifiees: () => void rafraichirCompteurs(),
            },
          })}
          </Fragment>
        </Cadre>
        {enAttente && (
          <ModaleGarde
            onContinuer={() => setEnAttente(null)}
            onQuitter={() => {
              const action = enAttente;
              setEnAttente(null);
              setFormModifie(false);
              courant.current = { ...courant.current, formModifie: false };
              action();
            }}
          />
        )}
      </>
    );
  }

  return contenu;
}
