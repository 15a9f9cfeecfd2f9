/** The text of a caught value: an error's message, anything else as text. */
export function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
