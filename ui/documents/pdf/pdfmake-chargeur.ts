// The PDF writer and its fonts are large: they are fetched on first use only, as two chunks.
import type * as PdfMake from "pdfmake/build/pdfmake";

let chargement: Promise<typeof PdfMake> | null = null;

export function chargerPdfMake(): Promise<typeof PdfMake> {
  if (!chargement) {
    chargement = (async () => {
      const [pdfMake, polices] = await Promise.all([
        import("pdfmake/build/pdfmake"),
        import("pdfmake/build/vfs_fonts"),
      ]);
      const moteur = ((pdfMake as unknown as { default?: typeof PdfMake }).default ?? pdfMake) as typeof PdfMake & {
        addVirtualFileSystem?: (vfs: unknown) => void;
        vfs?: unknown;
      };
      const vfs = (polices as unknown as { default?: unknown }).default ?? polices;
      if (typeof moteur.addVirtualFileSystem === "function") moteur.addVirtualFileSystem(vfs);
      else moteur.vfs = vfs;
      return moteur;
    })();
    chargement.catch(() => {
      chargement = null;
    });
  }
  return chargement;
}
