// Shared text forms: amounts, business dates, time stamps and identifiers.
// The clock is read through `maintenantMs` so that tests can freeze it with `definirHorloge`.

let horloge: () => number = () => Date.now();

/** Current time in milliseconds since 1970 (the injectable clock). */
export function maintenantMs(): number {
  return horloge();
}

/** Replaces the clock (tests); without argument the real clock comes back. */
export function definirHorloge(fonction?: () => number): void {
  horloge = fonction ?? (() => Date.now());
}

/** Reads a value as a number: a number or a numeric text counts as itself, anything else as 0. */
export function lireNombre(valeur: unknown): number {
  if (typeof valeur === "number") return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur === "string") {
    const texte = valeur.trim();
    if (texte === "") return 0;
    const n = Number(texte);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/** "25 000 FCFA", "-1 235 FCFA": rounded to a whole number, digits grouped by three, then the currency label. */
export function formaterMontant(valeur: unknown, devise = "FCFA"): string {
  const arrondi = Math.round(lireNombre(valeur));
  // BigInt writes every digit: String() would switch to "1e+21" from 10^21 on.
  const chiffres = BigInt(Math.abs(arrondi)).toString().replace(/\B(?=(\d{3})+(?!\d))/g, " ");
  return `${arrondi < 0 ? "-" : ""}${chiffres} ${devise}`;
}

function deuxChiffres(n: number): string {
  return String(n).padStart(2, "0");
}

/** Local calendar date of a moment as "JJ/MM/AAAA". */
export function dateJJMMAAAA(moment: Date): string {
  return `${deuxChiffres(moment.getDate())}/${deuxChiffres(moment.getMonth() + 1)}/${String(moment.getFullYear()).padStart(4, "0")}`;
}

/** Local time of a moment as "HH:MM", or "HH:MM:SS" with the seconds. */
export function heureLocale(moment: Date, avecSecondes = false): string {
  const hm = `${deuxChiffres(moment.getHours())}:${deuxChiffres(moment.getMinutes())}`;
  return avecSecondes ? `${hm}:${deuxChiffres(moment.getSeconds())}` : hm;
}

/** Local date and time of a moment as "AAAA-MM-JJ HH:MM:SS". */
export function dateHeureLocale(moment: Date): string {
  const date = `${String(moment.getFullYear()).padStart(4, "0")}-${deuxChiffres(moment.getMonth() + 1)}-${deuxChiffres(moment.getDate())}`;
  return `${date} ${heureLocale(moment, true)}`;
}

/** Digits only, six at most: what a six-digit PIN or code field keeps of a typed text. */
export function filtrerPin(saisie: string): string {
  return saisie.replace(/\D/g, "").slice(0, 6);
}

/** Today's local date as "JJ/MM/AAAA". */
export function dateDuJour(): string {
  return dateJJMMAAAA(new Date(maintenantMs()));
}

/** "JJ/MM/AAAA" → "AAAA-MM-JJ"; any other shape gives "". No calendar check here (the form does it). */
export function versIso(date: unknown): string {
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(String(date ?? "").trim());
  return m ? `${m[3]}-${m[2]}-${m[1]}` : "";
}

/** A text beginning with "AAAA-MM-JJ" → "JJ/MM/AAAA"; any other shape gives "". */
export function depuisIso(date: unknown): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(date ?? "").trim());
  return m ? `${m[3]}/${m[2]}/${m[1]}` : "";
}

/** ISO 8601 UTC time stamp with milliseconds ("2026-11-18T09:30:00.000Z"). */
export function horodatageIso(ms: number = maintenantMs()): string {
  return new Date(ms).toISOString();
}

/** A random version 4 UUID in its usual text form. */
export function nouvelUuid(): string {
  const c = globalThis.crypto;
  if (typeof c?.randomUUID === "function") return c.randomUUID();
  const octets = new Uint8Array(16);
  c.getRandomValues(octets);
  octets[6] = (octets[6] & 0x0f) | 0x40;
  octets[8] = (octets[8] & 0x3f) | 0x80;
  const hex = Array.from(octets, (o) => o.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

const HEX_OCTETS = Array.from({ length: 256 }, (_, o) => o.toString(16).padStart(2, "0"));

/** Bytes as lower-case hexadecimal, two digits per byte. */
export function enHex(octets: Uint8Array): string {
  let texte = "";
  for (let i = 0; i < octets.length; i++) texte += HEX_OCTETS[octets[i]];
  return texte;
}
