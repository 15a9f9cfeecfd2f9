// The module workspace (screen `module`): the list with its indicator cards, search, filter,
// sort, selection and grouped delete; the record form; the record sheet; CSV export and import.
// The state lives in hooks (records, list, form, delete, CSV); this component wires them together,
// reports to the shell and takes the back request's workspace step.
import { useEffect, useRef, useState } from "react";
import { useDocumentsModule } from "./useDocumentsModule";
import { partagerFiche } from "../../documents/partage/whatsapp";
import { IndicationCourbe } from "../croissance";
import { ETAPES_RETOUR, useRetour } from "../../socle/commun/retour";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { permissions as permissionsDuRole } from "../../socle/registres/roles";
import { FormulaireEnregistrement } from "../../socle/formulaire/FormulaireEnregistrement";
import { valeursAffichees } from "../../socle/formulaire/etat-formulaire";
import { PREFIXE_HORS_LIGNE, type ContexteDonnees } from "./ecriture";
import { EnteteEspace } from "./EnteteEspace";
import { exemplesSeulement, sousTitreListe } from "./espace-logique";
import { FicheEnregistrement } from "./FicheEnregistrement";
import { ListeEspace } from "./ListeEspace";
import { ConfirmationSuppression, QuestionFormulaire } from "./ModalesEspace";
import type { NoyauEspace } from "./noyau";
import { OutilsFiche, OutilsListe } from "./outils";
import { MODULE_CROISSANCE } from "../../socle/registres/module-croissance";
import type { ProprietesEcranModule } from "./types";
import { useCsv } from "./useCsv";
import { useEnregistrements } from "./useEnregistrements";
import { useFormulaireEspace } from "./useFormulaireEspace";
import { useListe } from "./useListe";
import { useSuppression } from "./useSuppression";
import "./espace.css";
import { BandeauMessage } from "../../socle/commun/BandeauMessage";

export { MESSAGES_REFUS } from "./noyau";

export function EspaceModule(props: ProprietesEcranModule) {
  const { config: module, devise, modeFormation } = props;
  const permissions = permissionsDuRole(props.role);
  const estSecondaire = props.onMutationExterne !== undefined;

  const [message, setMessage] = useState("");
  const [outilsOuverts, setOutilsOuverts] = useState(false);
  const occupe = useRef(false);
  const donnees: ContexteDonnees = { module, utilisateur: props.utilisateur, modeFormation, tablesExternes: props.tablesExternes, onMutationExterne: props.onMutationExterne };
  const ctx = useRef(donnees);
  ctx.current = donnees;
  const rappels = useRef(props);
  rappels.current = props;

  const { enregistrements, chargement, recharger } = useEnregistrements(module, modeFormation, ctx, setMessage, {
    estSecondaire,
    tablesExternes: props.tablesExternes,
    revisionDonneesExternes: props.revisionDonneesExternes,
    surNouvellesLignes: (lignes) => liste.setSelectionne((s) => (s ? (lignes.find((l) => l.id === s.id) ?? s) : s)),
  });
  const liste = useListe(module, modeFormation, enregistrements);
  const noyau: NoyauEspace = {
    module,
    modeFormation,
    permissions,
    ctx,
    occupe,
    signaler: setMessage,
    recharger,
    donneesModifiees: () => rappels.current.onDonneesModifiees(),
  };
  const formulaire = useFormulaireEspace(noyau, liste);
  const suppression = useSuppression(noyau, liste);
  const csv = useCsv(noyau, liste.affiches, () => setOutilsOuverts(false));
  const docs = useDocumentsModule({
    module,
    structure: props.structure,
    affiches: liste.affiches,
    selection: liste.selection,
    cleAffichage: `${module.id}|${modeFormation}`,
    onMessage: setMessage,
    onPartager: (record) => void partagerFiche(module, record, props.structure, devise).then((r) => setMessage(r.message)),
  });
  const { vue } = liste;
  const { form } = formulaire;

  // Showing a module (first display, or the module or the training flag changed): nothing open.
  const { oublier: oublierFormulaire } = formulaire;
  const { annuler: annulerSuppression } = suppression;
  const oublis = useRef({ oublierFormulaire, annulerSuppression });
  oublis.current = { oublierFormulaire, annulerSuppression };
  useEffect(() => {
    oublis.current.oublierFormulaire();
    oublis.current.annulerSuppression();
    setMessage("");
    setOutilsOuverts(false);
  }, [module, modeFormation]);

  // A change kept offline said so; once the queue has been sent, that message no longer holds.
  const fileVide = props.enAttenteWifi === 0;
  useEffect(() => {
    if (fileVide && message.startsWith(PREFIXE_HORS_LIGNE)) setMessage("");
  }, [fileVide, message]);

  // Reports to the shell.
  const modifie = vue === "formulaire" && form?.modifie === true;
  useEffect(() => rappels.current.onDirtyChange(modifie), [modifie]);
  const enEdition = form?.idEdition !== undefined;
  useEffect(() => {
    const titre =
      vue === "formulaire" ? `${enEdition ? "Modifier" : "Nouveau"} — ${module.objetCentral}` : vue === "fiche" ? `Fiche — ${module.objetCentral}` : module.nom;
    rappels.current.onVueChange(vue, titre);
  }, [vue, enEdition, module]);

  // The innermost open thing first: the question, the tools drawer, the delete confirmation, the A4 viewer, then
  // the form or sheet back to the list. On the list with nothing open the step goes on.
  useRetour(ETAPES_RETOUR.espace, formulaire.question || outilsOuverts || suppression.confirmation !== null || docs.apercuOuvert || vue !== "liste", () => {
    if (formulaire.question) formulaire.fermerQuestion();
    else if (outilsOuverts) setOutilsOuverts(false);
    else if (suppression.confirmation) suppression.annuler();
    else if (docs.apercuOuvert) docs.fermerApercu();
    else if (vue !== "liste") formulaire.quitter(false);
    else return false;
  });

  const ouvrirFiche = (record: Valeurs) => {
    liste.quitterListe("fiche");
    liste.setSelectionne(record);
  };

  // A sheet asked for from elsewhere (the home screen): opened once the records are loaded.
  const { ficheAOuvrir } = props;
  const ouvrirFicheRef = useRef(ouvrirFiche);
  ouvrirFicheRef.current = ouvrirFiche;
  useEffect(() => {
    if (!ficheAOuvrir || chargement) return;
    const record = enregistrements.find((e) => String(e.id) === ficheAOuvrir);
    if (record) ouvrirFicheRef.current(record);
    else setMessage("Cette fiche n'est plus disponible.");
    rappels.current.onFicheOuverte?.();
  }, [ficheAOuvrir, chargement, enregistrements]);

  // A new record asked for from elsewhere (the vaccination calendar): its form, once the records are loaded.
  const { nouveauAOuvrir } = props;
  const ouvrirNouveauRef = useRef(formulaire.ouvrirNouveauAvec);
  ouvrirNouveauRef.current = formulaire.ouvrirNouveauAvec;
  useEffect(() => {
    if (!nouveauAOuvrir || chargement) return;
    ouvrirNouveauRef.current(nouveauAOuvrir);
    rappels.current.onNouveauOuvert?.();
  }, [nouveauAOuvrir, chargement]);

  const selectionne = liste.selectionne;
  const affichees = form ? valeursAffichees(module, form.valeurs) : null;
  return (
    <div className={`espace-module vue-${vue}`}>
      <EnteteEspace
        module={module}
        vue={vue}
        enEdition={enEdition}
        sousTitre={sousTitreListe(liste.affiches.length, exemplesSeulement(liste.affiches), !permissions.peutEcrire)}
        outilsOuverts={outilsOuverts}
        basculerOutils={() => setOutilsOuverts(!outilsOuverts)}
        outils={
          <OutilsListe
            module={module}
            devise={devise}
            structure={props.structure}
            affiches={liste.affiches}
            permissions={permissions}
            csv={csv}
            signaler={setMessage}
            docs={docs}
            fermerOutils={() => setOutilsOuverts(false)}
            onOuvrirCourbes={props.onOuvrirCourbes}
            onOuvrirCalendrier={props.onOuvrirCalendrier}
          />
        }
        quitter={() => formulaire.quitter(false)}
      />
      <input
        ref={csv.fichier}
        type="file"
        accept=".csv,text/csv"
        hidden
        onChange={(e) => {
          const f = e.target.files?.[0];
          e.target.value = "";
          if (f) void csv.importer(f);
        }}
      />

      {message && (
        <BandeauMessage genre="info" onFermer={() => setMessage("")}>
          {message}
        </BandeauMessage>
      )}

      {vue === "liste" && (
        <ListeEspace
          module={module}
          devise={devise}
          permissions={permissions}
          liste={liste}
          chargement={chargement}
          vide={enregistrements.length === 0}
          ouvrirNouveau={formulaire.ouvrirNouveau}
          ouvrirFiche={ouvrirFiche}
          ouvrirEdition={formulaire.ouvrirEdition}
          demanderSuppression={suppression.demander}
          docs={docs}
        />
      )}

      {vue === "formulaire" && form && affichees && (
        <FormulaireEnregistrement
          module={module}
          devise={devise}
          valeurs={affichees}
          erreurs={form.erreurs}
          nouveau={form.idEdition === undefined}
          modeFormation={modeFormation}
          enCours={formulaire.enCours}
          onChange={formulaire.changer}
          onEnregistrer={() => void formulaire.enregistrer()}
          onAnnuler={() => formulaire.quitter(false)}
          onEntrainer={() => props.onEntrainerFormulaire(module.id)}
          complement={module.id === MODULE_CROISSANCE ? <IndicationCourbe valeurs={affichees} structure={props.structure} /> : undefined}
        />
      )}

      {vue === "fiche" && selectionne && (
        <FicheEnregistrement
          module={module}
          devise={devise}
          record={selectionne}
          peutEcrire={permissions.peutEcrire}
          peutSupprimer={permissions.peutSupprimer}
          outils={
            <OutilsFiche
              module={module}
              devise={devise}
              structure={props.structure}
              record={selectionne}
              permissions={permissions}
              signaler={setMessage}
              docs={docs}
              onOuvrirCourbes={props.onOuvrirCourbes}
              onOuvrirCalendrier={props.onOuvrirCalendrier}
            />
          }
          onModifier={() => formulaire.ouvrirEdition(selectionne)}
          onSupprimer={() => suppression.demander([String(selectionne.id)], `cette fiche (${module.objetCentral})`)}
        />
      )}

      {formulaire.question && (
        <QuestionFormulaire onContinuer={formulaire.fermerQuestion} onAbandonner={() => formulaire.quitter(true)} onEnregistrer={() => void formulaire.enregistrer()} />
      )}

      {suppression.confirmation && (
        <ConfirmationSuppression confirmation={suppression.confirmation} onAnnuler={suppression.annuler} onConfirmer={() => void suppression.confirmer()} />
      )}

      {docs.apercu}
    </div>
  );
}
