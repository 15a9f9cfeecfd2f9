// Everything the module workspace needs for its documents: orientation choices, the A4 viewer,
// printing, PDF exports, the blank form and the list's alignment tools. Each action ends in one
// sentence handed to `onMessage` (the workspace's message banner).
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import type { ModuleDefinition, Valeurs } from "../../socle/registres/catalogue-types";
import { maintenantMs } from "../../socle/commun/formats";
import type { Structure } from "../../socle/registres/structure";
import { ApercuA4 } from "../../documents/apercu/ApercuA4";
import { useAlignementTableau, type AlignementTableau } from "../../documents/composants/useAlignementTableau";
import type { TableLayout } from "../../documents/modele/disposition";
import {
  construireFiche,
  construireFicheVierge,
  construireListe,
  nomFichierDocument,
  nomFichierVierge,
  orientationFicheVierge,
  titreEtat,
  titreSelection,
  type DocumentModel,
} from "../../documents/modele/document";
import { messageExportPdf, messageFicheVierge, messageImpression } from "../../documents/modele/messages";
import { choisirOrientation, lireMemoireOrientation, type Orientation, type OrientationMemory, type TypeDocument } from "../../documents/modele/orientation";
import { exporterPdf } from "../../documents/pdf/exporter";
import { texteErreur } from "../../socle/commun/erreurs";
import { imprimerDocument } from "../../documents/impression/imprimer";
import { colonnesTableau } from "../../socle/registres/catalogue-regles";

export const MESSAGE_SELECTION_CACHEE = "Aucun élément sélectionné n'est affiché : élargissez la recherche ou les filtres.";

/** What a document is made of; rebuilt in the orientation of the moment. */
export type SourceDocument =
  | { genre: "fiche"; record: Valeurs }
  | { genre: "liste"; records: readonly Valeurs[]; titre: string };

export function modeleDepuisSource(
  module: ModuleDefinition,
  structure: Structure,
  source: SourceDocument,
  orientation: Orientation,
  disposition: TableLayout,
): DocumentModel {
  if (source.genre === "fiche") return construireFiche(module, source.record, structure, orientation);
  return construireListe(module, source.records, structure, orientation, disposition, source.titre);
}

export interface OptionsDocumentsModule {
  module: ModuleDefinition;
  structure: Structure;
  /** The shown records, in shown order. */
  affiches: readonly Valeurs[];
  /** Ids of the selected records (some may be hidden by the search). */
  selection: ReadonlySet<string>;
  /**
   * Changes whenever the workspace shows a module anew (module or training flag changed): the
   * viewer closes, the preferences are read again and the list orientation is no longer "chosen here".
   */
  cleAffichage: string;
  onMessage: (texte: string) => void;
  /** Sharing of one record (offered by the viewer when it shows one record). */
  onPartager?: (record: Valeurs) => void;
}

export interface DocumentsModule {
  memoire: OrientationMemory;
  orientationListe: Orientation;
  orientationFiche: Orientation;
  changerOrientationListe: (o: Orientation) => void;
  changerOrientationFiche: (o: Orientation) => void;
  /** List tools "Aperçu": the statement of the shown records. */
  ouvrirEtat: () => void;
  /** Sheet view "Aperçu". */
  ouvrirApercuFiche: (record: Valeurs) => void;
  /** Sheet view "Imprimer". */
  imprimerFiche: (record: Valeurs) => Promise<void>;
  /** Sheet view "Exporter PDF". */
  exporterPdfFiche: (record: Valeurs) => Promise<void>;
  /** "Exporter PDF sélection". */
  exporterSelection: () => Promise<void>;
  /** List tools "Fiche vierge". */
  ficheVierge: () => Promise<void>;
  /** A document action is running. */
  occupe: boolean;
  apercuOuvert: boolean;
  fermerApercu: () => void;
  /** The viewer element to render (null when closed). */
  apercu: ReactNode;
  alignement: AlignementTableau;
}

type Source = { type: TypeDocument; source: SourceDocument };

export function useDocumentsModule(o: OptionsDocumentsModule): DocumentsModule {
  const { module, structure, affiches, selection, onMessage } = o;
  const [memoire, setMemoire] = useState<OrientationMemory>(() => lireMemoireOrientation());
  const [listeChoisieIci, setListeChoisieIci] = useState(false);
  const [ouvert, setOuvert] = useState<Source | null>(null);
  const [messageApercu, setMessageApercu] = useState("");
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);
  const colonnes = colonnesTableau(module);
  const alignement = useAlignementTableau(module, affiches, colonnes);

  useEffect(() => {
    setMemoire(lireMemoireOrientation());
    setListeChoisieIci(false);
    setOuvert(null);
    setMessageApercu("");
  }, [o.cleAffichage]);

  const changer = useCallback((type: TypeDocument, orientation: Orientation) => {
    setMemoire(choisirOrientation(type, orientation));
    if (type === "liste") setListeChoisieIci(true);
  }, []);

  const dire = useRef(onMessage);
  dire.current = onMessage;

  /** Runs one action at a time; its sentence goes to the banner (and to the viewer when open). */
  const executer = async (action: () => Promise<string>, erreur: (texte: string) => string, depuisApercu = false) => {
    if (enCours.current) return;
    enCours.current = true;
    setOccupe(true);
    let texte: string;
    try {
      texte = await action();
    } catch (e) {
      texte = erreur(texteErreur(e));
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
    dire.current(texte);
    if (depuisApercu) setMessageApercu(texte);
  };

  const modele = (type: TypeDocument, source: SourceDocument) =>
    modeleDepuisSource(module, structure, source, memoire[type], alignement.disposition);

  const exporter = (m: DocumentModel, depuisApercu = false) =>
    executer(
      async () => messageExportPdf(await exporterPdf(m, nomFichierDocument(module.id, m.orientation, maintenantMs())), m.orientation),
      (t) => `Erreur export PDF : ${t}`,
      depuisApercu,
    );

  const imprimer = (m: DocumentModel, depuisApercu = false) =>
    executer(async () => messageImpression(await imprimerDocument(m), m.orientation), (t) => `Erreur impression : ${t}`, depuisApercu);

  const ouvrir = (type: TypeDocument, source: SourceDocument) => {
    setMessageApercu("");
    setOuvert({ type, source });
  };

  const fermerApercu = useCallback(() => setOuvert(null), []);

  let apercu: ReactNode = null;
  if (ouvert) {
    const m = modele(ouvert.type, ouvert.source);
    const seul = ouvert.source.genre === "fiche" ? ouvert.source.record : ouvert.source.records.length === 1 ? ouvert.source.records[0] : null;
    apercu = (
      <ApercuA4
        {...m}
        message={messageApercu}
        onChangerOrientation={(orientation) => changer(ouvert.type, orientation)}
        onImprimer={() => imprimer(m, true)}
        onTelechargerPdf={() => exporter(m, true)}
        onPartager={seul && o.onPartager ? () => o.onPartager?.(seul) : undefined}
        onFermer={fermerApercu}
      />
    );
  }

  return {
    memoire,
    orientationListe: memoire.liste,
    orientationFiche: memoire.fiche,
    changerOrientationListe: (orientation) => changer("liste", orientation),
    changerOrientationFiche: (orientation) => changer("fiche", orientation),
    ouvrirEtat: () => {
      if (affiches.length > 0) ouvrir("liste", { genre: "liste", records: [...affiches], titre: titreEtat(module) });
    },
    ouvrirApercuFiche: (record) => ouvrir("fiche", { genre: "fiche", record }),
    imprimerFiche: (record) => imprimer(modele("fiche", { genre: "fiche", record })),
    exporterPdfFiche: (record) => exporter(modele("fiche", { genre: "fiche", record })),
    exporterSelection: async () => {
      const records = affiches.filter((r) => selection.has(String(r.id)));
      if (records.length === 0) {
        dire.current(MESSAGE_SELECTION_CACHEE);
        return;
      }
      await exporter(modele("liste", { genre: "liste", records, titre: titreSelection(module) }));
    },
    ficheVierge: () => {
      const orientation = orientationFicheVierge(listeChoisieIci ? memoire.liste : null, memoire.vierge);
      return executer(
        async () =>
          messageFicheVierge(await exporterPdf(construireFicheVierge(module, structure, orientation), nomFichierVierge(module.id, orientation)), orientation),
        (t) => `Erreur export PDF : ${t}`,
      );
    },
    occupe,
    apercuOuvert: ouvert !== null,
    fermerApercu,
    apercu,
    alignement,
  };
}
