// Files the user picks to read back (backups, sync packages, CSV): a file above the size limit is
// refused from its size alone, before a single byte of it is read into the page.

/** 512 MiB: far above any file the application writes for a family's records. */
export const TAILLE_MAX_FICHIER_IMPORTE = 512 * 1024 * 1024;

/** What is read from a picked file: its size, and its text on demand. */
export type FichierChoisi = Pick<Blob, "size" | "text">;

/** True when the file is larger than the limit (its content is not looked at). */
export function fichierTropGros(fichier: Pick<Blob, "size">, max: number = TAILLE_MAX_FICHIER_IMPORTE): boolean {
  return !(fichier.size <= max);
}

/** The file's text, or null when the file is larger than the limit (then nothing is read). */
export async function lireTexteBorne(fichier: FichierChoisi, max: number = TAILLE_MAX_FICHIER_IMPORTE): Promise<string | null> {
  if (fichierTropGros(fichier, max)) return null;
  return fichier.text();
}
