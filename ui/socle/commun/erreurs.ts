/** The text of a caught value: an error's message, anything else as text. */
export function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** An error's own message; empty for anything else and for an error without a message. */
export function messageErreur(e: unknown): string {
  return e instanceof Error && e.message ? e.message : "";
}
