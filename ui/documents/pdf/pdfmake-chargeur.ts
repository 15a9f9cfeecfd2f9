// The PDF writer and its fonts are large: they are fetched on first use only, as two chunks, and
// kept for the life of the page.
import type * as PdfMake from "pdfmake/build/pdfmake";
import { installerCouleursCourtes } from "./couleurs-courtes";
import { policesRoboto } from "./description";

type MoteurPdf = typeof PdfMake & {
  addVirtualFileSystem?: (vfs: unknown) => void;
  vfs?: unknown;
  setUrlAccessPolicy?: (politique: (url: string) => boolean) => void;
  setLocalAccessPolicy?: (politique: (chemin: string) => boolean) => void;
};

let chargement: Promise<typeof PdfMake> | null = null;

export function chargerPdfMake(): Promise<typeof PdfMake> {
  if (!chargement) {
    chargement = (async () => {
      const [pdfMake, polices] = await Promise.all([
        import("pdfmake/build/pdfmake"),
        import("pdfmake/build/vfs_fonts"),
      ]);
      const moteur = ((pdfMake as unknown as { default?: typeof PdfMake }).default ?? pdfMake) as MoteurPdf;
      const vfs = ((polices as unknown as { default?: unknown }).default ?? polices) as Record<string, unknown>;
      if (typeof moteur.addVirtualFileSystem === "function") moteur.addVirtualFileSystem(vfs);
      else moteur.vfs = vfs;
      // Documents embed their images as data; the writer never fetches an address or reads a file.
      moteur.setUrlAccessPolicy?.(() => false);
      if (typeof moteur.setLocalAccessPolicy === "function") moteur.setLocalAccessPolicy(() => false);
      else (moteur as { localAccessPolicy?: unknown }).localAccessPolicy = () => false;
      moteur.setFonts?.({ Roboto: policesRoboto(Object.keys(vfs)) });
      // An empty document gives the writer's document class, for the shorter colour operands.
      try {
        const flux = (await moteur.createPdf({ content: [] }).getStream()) as object & { end?: () => void };
        installerCouleursCourtes(flux);
        flux.end?.();
      } catch {
        // the writer works as it is
      }
      return moteur;
    })();
    chargement.catch(() => {
      chargement = null;
    });
  }
  return chargement;
}
