// CSV export of the shown records and CSV import as new records.
import { useRef, type RefObject } from "react";
import { maintenantMs } from "../../socle/commun/formats";
import { enregistrerFichier, texteVersBase64 } from "../../socle/commun/enregistrer-fichier";
import { lireTexteBorne } from "../../socle/commun/fichier-importe";
import type { Valeurs } from "../../socle/registres/catalogue-types";
import { construireCsv, enregistrementsDepuisCsv, MESSAGE_CSV_ILLISIBLE, nomFichierCsv, TYPE_MEDIA_CSV } from "./csv";
import { ecrireLot } from "./ecriture";
import { MESSAGES_REFUS, type NoyauEspace } from "./noyau";

export interface Csv {
  /** The hidden file input the import opens. */
  fichier: RefObject<HTMLInputElement | null>;
  exporter(): Promise<void>;
  /** Opens the file choice (refused without `peutEcrire`). */
  choisir(): void;
  importer(fichier: File): Promise<void>;
}

export function useCsv(n: NoyauEspace, affiches: readonly Valeurs[], fermerOutils: () => void): Csv {
  const fichier = useRef<HTMLInputElement>(null);
  const { module } = n;

  const exporter = async () => {
    fermerOutils();
    if (affiches.length === 0) return;
    const r = await enregistrerFichier({
      nomFichier: nomFichierCsv(module.id, new Date(maintenantMs())),
      typeMedia: TYPE_MEDIA_CSV,
      contenuBase64: texteVersBase64(construireCsv(module, affiches)),
      ouvrirApres: false,
    });
    n.signaler(r.ok ? `${affiches.length} ligne(s) CSV exportée(s). ${r.message}` : r.message);
  };

  const choisir = () => {
    fermerOutils();
    if (!n.permissions.peutEcrire) {
      n.signaler(MESSAGES_REFUS.import);
      return;
    }
    fichier.current?.click();
  };

  const importer = async (f: File) => {
    if (!n.permissions.peutEcrire) {
      n.signaler(MESSAGES_REFUS.import);
      return;
    }
    if (n.occupe.current) return;
    n.occupe.current = true;
    try {
      const texte = await lireTexteBorne(f);
      if (texte === null) {
        n.signaler(MESSAGE_CSV_ILLISIBLE);
        return;
      }
      const analyse = enregistrementsDepuisCsv(module, texte);
      if (!analyse.ok) {
        n.signaler(analyse.message);
        return;
      }
      const compte = await ecrireLot(n.ctx.current, analyse.enregistrements);
      await n.recharger();
      n.donneesModifiees();
      n.signaler(`${compte} ligne(s) importée(s) depuis le fichier CSV.`);
    } catch {
      // On this device the file went in one transaction: nothing of it was written.
      await n.recharger();
      n.donneesModifiees();
      n.signaler(MESSAGE_CSV_ILLISIBLE);
    } finally {
      n.occupe.current = false;
    }
  };

  return { fichier, exporter, choisir, importer };
}
