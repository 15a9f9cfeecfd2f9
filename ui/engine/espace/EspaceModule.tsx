// The module workspace (screen `module`): the list with its indicator cards, search, filter,
// sort, selection and grouped delete; the record form; the record sheet; CSV export and import.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { Valeurs } from "../registres/catalogue";
import { construireCsv, enregistrementsDepuisCsv, MESSAGE_CSV_ILLISIBLE, nomFichierCsv, TYPE_MEDIA_CSV } from "./csv";
import {
  basculerTout,
  baseIndicateurs,
  champStatut,
  etatListeInitial,
  exemplesSeulement,
  filtrerEnregistrements,
  FILTRE_TOUS,
  memoriserEtatListe,
  sousTitreListe,
  triApresClic,
  trierEnregistrements,
  type EtatListe,
} from "./espace-logique";
import { formaterMontant, maintenantMs } from "../commun/formats";
import { permissions } from "../registres/roles";
import { Icone } from "../commun/Icone";
import { ETAPES_RETOUR, useRetour } from "../commun/retour";
import type { VueModule } from "../shell/ecran";
import type { ProprietesEcranModule } from "./types";
import { enregistrerFichier, texteVersBase64 } from "../commun/enregistrer-fichier";
import { FormulaireEnregistrement } from "../formulaire/FormulaireEnregistrement";
import {
  ecrireBrouillon,
  lireBrouillon,
  supprimerBrouillon,
  valeursAffichees,
  valeursEdition,
  valeursNouvelles,
  verifierFormulaire,
} from "../formulaire/etat-formulaire";
import { chargerEnregistrements, ecrireValeurs, supprimerIds, type ContexteDonnees, type ResultatEcriture } from "./ecriture";
import { FicheEnregistrement } from "./FicheEnregistrement";
import { TableEnregistrements } from "./TableEnregistrements";
import "./espace.css";

export const MESSAGES_REFUS = {
  creation: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  modification: "Rôle Lecteur : la modification n'est pas autorisée.",
  enregistrement: "Rôle Lecteur : enregistrement refusé (lecture seule).",
  import: "Rôle Lecteur : import CSV refusé.",
  suppression: "Votre rôle ne permet pas la suppression d'enregistrements.",
} as const;

interface EtatFormulaire {
  valeurs: Valeurs;
  idEdition?: string;
  versionBase?: number;
  /** Creation time of the edited record, kept by writes sent to the owner's server. */
  creeLe?: string;
  erreurs: Record<string, string>;
  modifie: boolean;
}

interface Confirmation {
  ids: string[];
  libelle: string;
}

function Modale({ nom, titre, children, actions }: { nom: string; titre: string; children: ReactNode; actions: ReactNode }) {
  return (
    <div className="modale-fond">
      <div className="modale" role="dialog" aria-modal="true" aria-label={nom}>
        <h2 className="modale-titre">{titre}</h2>
        {children}
        <div className="modale-actions">{actions}</div>
      </div>
    </div>
  );
}

function defilerVers(y: number): void {
  requestAnimationFrame(() => window.scrollTo({ top: y, left: 0, behavior: "instant" }));
}

export function EspaceModule(props: ProprietesEcranModule) {
  const { config: module, devise, modeFormation } = props;
  const droits = permissions(props.role);
  const estCollaborateur = props.onMutationExterne !== undefined;

  const [vue, setVue] = useState<VueModule>("liste");
  const [enregistrements, setEnregistrements] = useState<Valeurs[]>([]);
  const [chargement, setChargement] = useState(true);
  const [liste, setListe] = useState<EtatListe>(() => etatListeInitial(module));
  const [selection, setSelection] = useState<Set<string>>(() => new Set());
  const [selectionne, setSelectionne] = useState<Valeurs | null>(null);
  const [message, setMessage] = useState("");
  const [form, setForm] = useState<EtatFormulaire | null>(null);
  const [question, setQuestion] = useState(false);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [tiroir, setTiroir] = useState(false);
  const [enCours, setEnCours] = useState(false);
  const occupe = useRef(false);
  const scrollMemo = useRef(0);
  const fichierCsv = useRef<HTMLInputElement>(null);

  const ctx: ContexteDonnees = {
    module,
    utilisateur: props.utilisateur,
    modeFormation,
    tablesExternes: props.tablesExternes,
    onMutationExterne: props.onMutationExterne,
  };
  const ctxRef = useRef(ctx);
  ctxRef.current = ctx;

  // Each showing of the module starts a new generation; a load finishing for an earlier one
  // (module or training flag changed meanwhile) is dropped.
  const generation = useRef(0);
  const recharger = useCallback(async () => {
    const gen = generation.current;
    try {
      const lignes = await chargerEnregistrements(ctxRef.current);
      if (gen !== generation.current) return null;
      setEnregistrements(lignes);
      return lignes;
    } catch (e) {
      if (gen === generation.current) setMessage(`Lecture des données locales impossible : ${e instanceof Error ? e.message : String(e)}`);
      return null;
    } finally {
      if (gen === generation.current) setChargement(false);
    }
  }, []);

  // Showing a module: on first display and whenever the module or the training flag changes.
  useEffect(() => {
    generation.current += 1;
    setVue("liste");
    setForm(null);
    setSelection(new Set());
    setSelectionne(null);
    setMessage("");
    setConfirmation(null);
    setQuestion(false);
    setTiroir(false);
    const etat = etatListeInitial(module);
    setListe(etat);
    scrollMemo.current = etat.scrollY;
    setChargement(true);
    setEnregistrements([]);
    void recharger();
  }, [module, modeFormation, recharger]);

  // Collaborator page: the snapshot changes under the workspace; an open sheet follows it.
  const premierInstantane = useRef(true);
  useEffect(() => {
    if (premierInstantane.current) {
      premierInstantane.current = false;
      return;
    }
    if (!estCollaborateur) return;
    void recharger().then((lignes) => {
      if (!lignes) return;
      setSelectionne((s) => (s ? (lignes.find((l) => l.id === s.id) ?? s) : s));
    });
  }, [props.tablesExternes, estCollaborateur, recharger]);

  // Derived lists: sorting first and filtering after gives the same rows in the same order, and a
  // keystroke in the search box then only filters.
  const tries = useMemo(() => trierEnregistrements(module, enregistrements, liste.triColonne, liste.triSens), [module, enregistrements, liste.triColonne, liste.triSens]);
  const affiches = useMemo(() => filtrerEnregistrements(module, tries, liste.recherche, liste.filtreStatut), [module, tries, liste.recherche, liste.filtreStatut]);
  const base = useMemo(() => baseIndicateurs(affiches), [affiches]);
  const statut = champStatut(module);

  // Reports to the shell.
  const rappels = useRef(props);
  rappels.current = props;
  const modifie = vue === "formulaire" && form?.modifie === true;
  useEffect(() => rappels.current.onDirtyChange(modifie), [modifie]);
  const enEdition = form?.idEdition !== undefined;
  useEffect(() => {
    const titre =
      vue === "formulaire" ? `${enEdition ? "Modifier" : "Nouveau"} — ${module.objetCentral}` : vue === "fiche" ? `Fiche — ${module.objetCentral}` : module.nom;
    rappels.current.onVueChange(vue, titre);
  }, [vue, enEdition, module]);

  const changerListe = (modif: Partial<EtatListe>) => {
    setListe((l) => {
      const suivant = { ...l, ...modif };
      memoriserEtatListe(module.id, suivant);
      return suivant;
    });
  };

  const quitterListe = () => {
    if (vue === "liste") scrollMemo.current = window.scrollY;
    memoriserEtatListe(module.id, { ...liste, scrollY: scrollMemo.current });
    window.scrollTo({ top: 0, left: 0, behavior: "instant" });
  };

  const revenirListe = () => {
    setVue("liste");
    defilerVers(scrollMemo.current);
  };

  // ------------------------------------------------------------ form

  const ouvrirNouveau = () => {
    if (!droits.peutEcrire) {
      setMessage(MESSAGES_REFUS.creation);
      return;
    }
    quitterListe();
    setForm({ valeurs: valeursNouvelles(module, lireBrouillon(module.id, modeFormation)), erreurs: {}, modifie: false });
    setQuestion(false);
    setVue("formulaire");
  };

  const ouvrirEdition = (record: Valeurs) => {
    if (!droits.peutEcrire) {
      setMessage(MESSAGES_REFUS.modification);
      return;
    }
    quitterListe();
    const version = Number(record.version_enregistrement);
    setForm({
      valeurs: valeursEdition(module, record),
      idEdition: String(record.id),
      versionBase: Number.isFinite(version) && version > 0 ? version : 1,
      creeLe: typeof record.cree_le === "string" ? record.cree_le : undefined,
      erreurs: {},
      modifie: false,
    });
    setQuestion(false);
    setVue("formulaire");
  };

  const changer = (cle: string, valeur: unknown) => {
    if (!form) return;
    const valeurs = { ...form.valeurs, [cle]: valeur };
    const erreurs = { ...form.erreurs };
    delete erreurs[cle];
    if (form.idEdition === undefined) ecrireBrouillon(module.id, modeFormation, valeurs);
    setForm({ ...form, valeurs, erreurs, modifie: true });
  };

  const quitter = (force: boolean) => {
    if (!force && vue === "formulaire" && form?.modifie) {
      setQuestion(true);
      return;
    }
    setQuestion(false);
    setForm(null);
    revenirListe();
  };

  const enregistrer = async (): Promise<boolean> => {
    // A second press while a save runs does nothing.
    if (occupe.current || !form) return false;
    if (!droits.peutEcrire) {
      setMessage(MESSAGES_REFUS.enregistrement);
      return false;
    }
    const affichees = valeursAffichees(module, form.valeurs);
    const erreurs = verifierFormulaire(module, affichees);
    if (Object.keys(erreurs).length > 0) {
      setForm({ ...form, erreurs });
      setQuestion(false);
      return false;
    }
    const record: Valeurs = { ...affichees, est_exemple: false };
    if (form.idEdition !== undefined) {
      record.id = form.idEdition;
      if (form.creeLe) record.cree_le = form.creeLe;
    } else delete record.id;
    occupe.current = true;
    setEnCours(true);
    try {
      let r: ResultatEcriture;
      try {
        r = await ecrireValeurs(ctxRef.current, record, form.idEdition !== undefined ? form.versionBase : undefined);
      } catch {
        r = { ok: false };
      }
      if (!r.ok) {
        setMessage(r.message || "Enregistrement non appliqué.");
        setQuestion(false);
        if (r.conflit) {
          setForm(null);
          revenirListe();
        }
        return false;
      }
      if (form.idEdition === undefined) supprimerBrouillon(module.id, modeFormation);
      setMessage(r.message || (form.idEdition !== undefined ? "Modifications enregistrées." : "Enregistrement créé avec succès."));
      setForm(null);
      setQuestion(false);
      setSelectionne(r.record ?? record);
      await recharger();
      props.onDonneesModifiees();
      revenirListe();
      return true;
    } finally {
      occupe.current = false;
      setEnCours(false);
    }
  };

  // ------------------------------------------------------------ sheet and delete

  const ouvrirFiche = (record: Valeurs) => {
    quitterListe();
    setSelectionne(record);
    setVue("fiche");
  };

  const demanderSuppression = (ids: string[], libelle: string) => {
    if (!droits.peutSupprimer) {
      setMessage(MESSAGES_REFUS.suppression);
      return;
    }
    setConfirmation({ ids, libelle });
  };

  const confirmerSuppression = async () => {
    const c = confirmation;
    if (!c || occupe.current) return;
    if (!droits.peutSupprimer) {
      setConfirmation(null);
      setMessage(MESSAGES_REFUS.suppression);
      return;
    }
    occupe.current = true;
    try {
      let r: { ok: boolean; message?: string };
      try {
        r = await supprimerIds(ctxRef.current, c.ids);
      } catch (e) {
        r = { ok: false, message: `Suppression impossible : ${e instanceof Error ? e.message : String(e)}` };
      }
      setConfirmation(null);
      if (!r.ok) {
        setMessage(r.message ?? "");
        await recharger();
        return;
      }
      setSelection((s) => new Set([...s].filter((id) => !c.ids.includes(id))));
      if (vue === "fiche" && selectionne && c.ids.includes(String(selectionne.id))) revenirListe();
      await recharger();
      props.onDonneesModifiees();
      setMessage(`${c.ids.length} élément(s) supprimé(s) définitivement.`);
    } finally {
      occupe.current = false;
    }
  };

  // ------------------------------------------------------------ CSV

  const exporterCsv = async () => {
    setTiroir(false);
    if (affiches.length === 0) return;
    const r = await enregistrerFichier({
      nomFichier: nomFichierCsv(module.id, new Date(maintenantMs())),
      typeMedia: TYPE_MEDIA_CSV,
      contenuBase64: texteVersBase64(construireCsv(module, affiches)),
      ouvrirApres: false,
    });
    setMessage(r.ok ? `${affiches.length} ligne(s) CSV exportée(s). ${r.message}` : r.message);
  };

  const choisirCsv = () => {
    setTiroir(false);
    if (!droits.peutEcrire) {
      setMessage(MESSAGES_REFUS.import);
      return;
    }
    fichierCsv.current?.click();
  };

  const importerCsv = async (fichier: File) => {
    if (!droits.peutEcrire) {
      setMessage(MESSAGES_REFUS.import);
      return;
    }
    if (occupe.current) return;
    occupe.current = true;
    let compte = 0;
    try {
      const analyse = enregistrementsDepuisCsv(module, await fichier.text());
      if (!analyse.ok) {
        setMessage(analyse.message);
        return;
      }
      for (const valeurs of analyse.enregistrements) {
        const r = await ecrireValeurs(ctxRef.current, valeurs);
        if (r.ok) compte += 1;
      }
      await recharger();
      props.onDonneesModifiees();
      setMessage(`${compte} ligne(s) importée(s) depuis le fichier CSV.`);
    } catch {
      await recharger();
      if (compte > 0) props.onDonneesModifiees();
      setMessage(MESSAGE_CSV_ILLISIBLE);
    } finally {
      occupe.current = false;
    }
  };

  // ------------------------------------------------------------ back step

  // The innermost open thing first: the question, the tools drawer, the delete confirmation, then
  // the form or sheet back to the list. On the list with nothing open the step goes on.
  useRetour(ETAPES_RETOUR.espace, question || tiroir || confirmation !== null || vue !== "liste", () => {
    if (question) setQuestion(false);
    else if (tiroir) setTiroir(false);
    else if (confirmation) setConfirmation(null);
    else if (vue !== "liste") quitter(false);
    else return false;
  });

  // ------------------------------------------------------------ selection

  const basculer = useCallback((id: string) => {
    setSelection((s) => {
      const suivante = new Set(s);
      if (suivante.has(id)) suivante.delete(id);
      else suivante.add(id);
      return suivante;
    });
  }, []);

  const ouvrirFicheRef = useRef(ouvrirFiche);
  ouvrirFicheRef.current = ouvrirFiche;
  const ouvrirEditionRef = useRef(ouvrirEdition);
  ouvrirEditionRef.current = ouvrirEdition;
  const surOuvrir = useCallback((e: Valeurs) => ouvrirFicheRef.current(e), []);
  const surModifier = useCallback((e: Valeurs) => ouvrirEditionRef.current(e), []);

  // ------------------------------------------------------------ drawing

  const titreContexte =
    vue === "formulaire" ? `${enEdition ? "Modifier" : "Nouveau"} · ${module.objetCentral}` : `Fiche · ${module.objetCentral}`;

  const outils = (
    <>
      {droits.peutEcrire && (
        <button type="button" className="bouton secondaire" onClick={choisirCsv}>
          <Icone nom="importer" />
          <span>Importer CSV</span>
        </button>
      )}
      <button type="button" className="bouton secondaire" disabled={affiches.length === 0} onClick={() => void exporterCsv()}>
        <Icone nom="exporter" />
        <span>CSV</span>
      </button>
    </>
  );

  let contenuListe: ReactNode;
  if (chargement) {
    contenuListe = <p className="espace-etat">Chargement des données locales...</p>;
  } else if (affiches.length === 0 && enregistrements.length === 0) {
    contenuListe = (
      <div className="espace-etat carte">
        <p>Aucun élément enregistré dans {module.nom}.</p>
        {droits.peutEcrire && (
          <button type="button" className="bouton primaire" onClick={ouvrirNouveau}>
            Créer le premier élément
          </button>
        )}
      </div>
    );
  } else if (affiches.length === 0) {
    contenuListe = (
      <div className="espace-etat carte">
        <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
        <button type="button" className="bouton secondaire" onClick={() => changerListe({ recherche: "", filtreStatut: FILTRE_TOUS })}>
          Effacer les filtres
        </button>
      </div>
    );
  } else {
    contenuListe = (
      <TableEnregistrements
        module={module}
        devise={devise}
        affiches={affiches}
        selection={selection}
        triColonne={liste.triColonne}
        triSens={liste.triSens}
        peutEcrire={droits.peutEcrire}
        onTri={(cle) => {
          const tri = triApresClic(liste.triColonne, liste.triSens, cle);
          changerListe({ triColonne: tri.colonne, triSens: tri.sens });
        }}
        onBasculer={basculer}
        onBasculerTout={() => setSelection((s) => basculerTout(s, affiches))}
        onOuvrir={surOuvrir}
        onModifier={surModifier}
      />
    );
  }

  const shownValeurs = form ? valeursAffichees(module, form.valeurs) : null;

  return (
    <div className={`espace-module vue-${vue}`}>
      {vue !== "liste" && (
        <div className="espace-contexte">
          <button type="button" className="contexte-action" onClick={() => quitter(false)}>
            <Icone nom="chevron-gauche" />
            <span>Retour</span>
          </button>
          <span className="espace-contexte-titre">{titreContexte}</span>
          <button type="button" className="contexte-action" onClick={() => quitter(false)}>
            {vue === "formulaire" ? "Annuler" : "Fermer"}
          </button>
        </div>
      )}

      <div className="espace-tete">
        <div className="espace-titres">
          <h1 className="espace-titre">{module.nom}</h1>
          <p className="espace-compte">{sousTitreListe(affiches.length, exemplesSeulement(affiches), !droits.peutEcrire)}</p>
        </div>
        {vue === "liste" ? (
          <div className="espace-outils-zone">
            <button type="button" className="bouton secondaire bouton-outils" aria-expanded={tiroir} onClick={() => setTiroir(!tiroir)}>
              {tiroir ? "Outils ▴" : "Outils ▾"}
            </button>
            <div className={`espace-outils${tiroir ? " ouvert" : ""}`}>{outils}</div>
          </div>
        ) : (
          <button type="button" className="bouton secondaire bouton-retour-liste" onClick={() => quitter(false)}>
            <Icone nom="liste" />
            <span>Retour à la liste</span>
          </button>
        )}
      </div>
      <input
        ref={fichierCsv}
        type="file"
        accept=".csv,text/csv"
        hidden
        onChange={(e) => {
          const f = e.target.files?.[0];
          e.target.value = "";
          if (f) void importerCsv(f);
        }}
      />

      {message && (
        <div className="bandeau-message info" role="status">
          <span>{message}</span>
          <button type="button" className="bandeau-fermer" aria-label="Fermer le message" onClick={() => setMessage("")}>
            <Icone nom="fermer" />
            <span className="espace-fermer-texte">Fermer</span>
          </button>
        </div>
      )}

      {vue === "liste" && (
        <>
          <div className="espace-indicateurs">
            {module.indicateurs.map((ind) => {
              const v = ind.formule(base);
              return (
                <div key={ind.libelle} className="indicateur">
                  <span className="indicateur-libelle">{ind.libelle}</span>
                  <span className="indicateur-valeur">{ind.estMontant ? formaterMontant(v, devise) : String(v)}</span>
                </div>
              );
            })}
          </div>
          <div className="espace-barre">
            <div className="espace-recherche">
              <Icone nom="recherche" />
              <input
                type="search"
                placeholder="Rechercher…"
                aria-label={`Rechercher dans ${module.nom}`}
                value={liste.recherche}
                onChange={(e) => changerListe({ recherche: e.target.value })}
              />
            </div>
            {statut && (statut.options?.length ?? 0) > 0 && (
              <select className="espace-filtre" aria-label="Filtrer par statut" value={liste.filtreStatut} onChange={(e) => changerListe({ filtreStatut: e.target.value })}>
                <option value={FILTRE_TOUS}>Tous</option>
                {statut.options?.map((o) => (
                  <option key={o} value={o}>
                    {o}
                  </option>
                ))}
              </select>
            )}
            {droits.peutEcrire && (
              <button type="button" className="bouton primaire bouton-ajouter" aria-label={`Ajouter ${module.objetCentral}`} title={`Ajouter ${module.objetCentral}`} onClick={ouvrirNouveau}>
                <Icone nom="ajouter" />
              </button>
            )}
          </div>
          {selection.size > 0 && droits.peutSupprimer && (
            <div className="espace-selection">
              <button type="button" className="bouton destructif" onClick={() => demanderSuppression([...selection], `${selection.size} élément(s) sélectionné(s)`)}>
                <Icone nom="corbeille" />
                <span>Supprimer ({selection.size})</span>
              </button>
            </div>
          )}
          {contenuListe}
        </>
      )}

      {vue === "formulaire" && form && shownValeurs && (
        <FormulaireEnregistrement
          module={module}
          devise={devise}
          valeurs={shownValeurs}
          erreurs={form.erreurs}
          nouveau={form.idEdition === undefined}
          modeFormation={modeFormation}
          enCours={enCours}
          onChange={changer}
          onEnregistrer={() => void enregistrer()}
          onAnnuler={() => quitter(false)}
          onEntrainer={() => props.onEntrainerFormulaire(module.id)}
        />
      )}

      {vue === "fiche" && selectionne && (
        <FicheEnregistrement
          module={module}
          devise={devise}
          record={selectionne}
          peutEcrire={droits.peutEcrire}
          peutSupprimer={droits.peutSupprimer}
          onModifier={() => ouvrirEdition(selectionne)}
          onSupprimer={() => demanderSuppression([String(selectionne.id)], `cette fiche (${module.objetCentral})`)}
        />
      )}

      {question && (
        <Modale
          nom="Modifications non enregistrées"
          titre="Modifications non enregistrées"
          actions={
            <>
              <button type="button" className="bouton secondaire" autoFocus onClick={() => setQuestion(false)}>
                Continuer la saisie
              </button>
              <button type="button" className="bouton destructif" onClick={() => quitter(true)}>
                Abandonner
              </button>
              <button type="button" className="bouton primaire" onClick={() => void enregistrer()}>
                Enregistrer
              </button>
            </>
          }
        >
          <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
        </Modale>
      )}

      {confirmation && (
        <Modale
          nom="Confirmer la suppression"
          titre="Confirmer la suppression"
          actions={
            <>
              <button type="button" className="bouton secondaire" autoFocus onClick={() => setConfirmation(null)}>
                Annuler
              </button>
              <button type="button" className="bouton destructif plein" onClick={() => void confirmerSuppression()}>
                Confirmer la suppression
              </button>
            </>
          }
        >
          <p>
            Voulez-vous supprimer définitivement <strong>{confirmation.libelle}</strong> ? Cette opération est enregistrée dans le journal d'audit SHA-256.
          </p>
        </Modale>
      )}
    </div>
  );
}
