// The record form in the workspace: opening it new or on a record, each change (with the draft of a
// new record), leaving it (asking first when changed), and saving it once however often pressed.
import { useState } from "react";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import {
  ecrireBrouillon,
  lireBrouillon,
  supprimerBrouillon,
  valeursAffichees,
  valeursEdition,
  valeursNouvelles,
  verifierFormulaire,
} from "../../socle/formulaire/etat-formulaire";
import { ecrireValeurs, type ResultatEcriture } from "./ecriture";
import { MESSAGES_REFUS, type NoyauEspace } from "./noyau";
import type { Liste } from "./useListe";

export interface EtatFormulaire {
  valeurs: Valeurs;
  idEdition?: string;
  versionBase?: number;
  /** Creation time of the edited record, kept by writes sent to the owner's server. */
  creeLe?: string;
  erreurs: Record<string, string>;
  modifie: boolean;
}

export interface FormulaireEspace {
  form: EtatFormulaire | null;
  /** The unsaved-changes question is showing. */
  question: boolean;
  fermerQuestion(): void;
  enCours: boolean;
  ouvrirNouveau(): void;
  /** A new record with these values set over the automatic ones (the draft is left aside). */
  ouvrirNouveauAvec(valeurs: Valeurs): void;
  ouvrirEdition(record: Valeurs): void;
  changer(cle: string, valeur: unknown): void;
  /** Leaves the form or the sheet for the list; a changed form asks first unless `force`. */
  quitter(force: boolean): void;
  enregistrer(): Promise<boolean>;
  /** Forgets the form (a new module or mode is shown). */
  oublier(): void;
}

export function useFormulaireEspace(n: NoyauEspace, l: Liste): FormulaireEspace {
  const { module, modeFormation, permissions } = n;
  const [form, setForm] = useState<EtatFormulaire | null>(null);
  const [question, setQuestion] = useState(false);
  const [enCours, setEnCours] = useState(false);

  const ouvrirNouveauAvec = (valeurs: Valeurs) => {
    if (!permissions.peutEcrire) {
      n.signaler(MESSAGES_REFUS.creation);
      return;
    }
    l.quitterListe("formulaire");
    setForm({ valeurs: valeursNouvelles(module, valeurs), erreurs: {}, modifie: false });
    setQuestion(false);
  };
  const ouvrirNouveau = () => ouvrirNouveauAvec(lireBrouillon(module.id, modeFormation));

  const ouvrirEdition = (record: Valeurs) => {
    if (!permissions.peutEcrire) {
      n.signaler(MESSAGES_REFUS.modification);
      return;
    }
    l.quitterListe("formulaire");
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
    if (!force && l.vue === "formulaire" && form?.modifie) {
      setQuestion(true);
      return;
    }
    setQuestion(false);
    setForm(null);
    l.revenirListe();
  };

  const enregistrer = async (): Promise<boolean> => {
    // A second press while a save runs does nothing.
    if (n.occupe.current || !form) return false;
    if (!permissions.peutEcrire) {
      n.signaler(MESSAGES_REFUS.enregistrement);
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
    n.occupe.current = true;
    setEnCours(true);
    try {
      let r: ResultatEcriture;
      try {
        r = await ecrireValeurs(n.ctx.current, record, form.idEdition !== undefined ? form.versionBase : undefined);
      } catch {
        r = { ok: false };
      }
      if (!r.ok) {
        n.signaler(r.message || "Enregistrement non appliqué.");
        setQuestion(false);
        if (r.conflit) {
          setForm(null);
          l.revenirListe();
        }
        return false;
      }
      if (form.idEdition === undefined) supprimerBrouillon(module.id, modeFormation);
      n.signaler(r.message || (form.idEdition !== undefined ? "Modifications enregistrées." : "Enregistrement créé avec succès."));
      setForm(null);
      setQuestion(false);
      l.setSelectionne(r.record ?? record);
      await n.recharger();
      n.donneesModifiees();
      l.revenirListe();
      return true;
    } finally {
      n.occupe.current = false;
      setEnCours(false);
    }
  };

  return {
    form,
    question,
    fermerQuestion: () => setQuestion(false),
    enCours,
    ouvrirNouveau,
    ouvrirNouveauAvec,
    ouvrirEdition,
    changer,
    quitter,
    enregistrer,
    oublier: () => {
      setForm(null);
      setQuestion(false);
    },
  };
}
