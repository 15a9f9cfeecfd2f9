/** A plain object read from JSON or from storage, by key. */
export type Objet = { [cle: string]: unknown };

/** A plain object: neither null nor an array. */
export function estObjet(v: unknown): v is Objet {
  return !!v && typeof v === "object" && !Array.isArray(v);
}
