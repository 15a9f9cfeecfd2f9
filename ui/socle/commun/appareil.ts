// The device short identifier: "NDR-" + the first 8 hex digits, upper case, of
// SHA-256("{source}|{package identifier}"). The source is the host's machine identifier when it
// gives one, else "APP-{uuid}" generated once and kept in local storage "kalixo-device-id".

import { sha256 } from "@noble/hashes/sha2.js";
import { enHex, nouvelUuid } from "./formats";
import { PRODUIT } from "./produit";

export const IDENTIFIANT_PAQUET = PRODUIT.identifiant;
export const CLE_SOURCE_APPAREIL = "kalixo-device-id";

/** "NDR-XXXXXXXX" for a given source text. */
export function identifiantCourtDepuisSource(source: string): string {
  const empreinte = enHex(sha256(new TextEncoder().encode(`${source}|${IDENTIFIANT_PAQUET}`)));
  return `NDR-${empreinte.slice(0, 8).toUpperCase()}`;
}

interface Stockage {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
}

function stockageLocal(): Stockage | null {
  try {
    return (globalThis as { localStorage?: Stockage }).localStorage ?? null;
  } catch {
    return null;
  }
}

let sourceDeSecours: string | null = null;

/**
 * The fallback source "APP-{uuid}": read from local storage, or generated and stored there.
 * When storage is missing or fails, one value is kept for the life of the page.
 */
export function sourceAppareil(stockage: Stockage | null = stockageLocal()): string {
  try {
    const lue = stockage?.getItem(CLE_SOURCE_APPAREIL);
    if (lue && lue.trim() !== "") return lue;
  } catch {
    // storage unreadable: fall through to a generated source
  }
  const nouvelle = sourceDeSecours ?? `APP-${nouvelUuid()}`;
  try {
    stockage?.setItem(CLE_SOURCE_APPAREIL, nouvelle);
  } catch {
    // storage full or refused: keep the value for this page only
  }
  sourceDeSecours = nouvelle;
  return nouvelle;
}

/** The device short identifier; `identifiantMachine` is the host's stable identifier when it has one. */
export function identifiantAppareil(identifiantMachine?: string | null, stockage?: Stockage | null): string {
  const machine = identifiantMachine?.trim();
  const source = machine ? machine : sourceAppareil(stockage === undefined ? stockageLocal() : stockage);
  return identifiantCourtDepuisSource(source);
}
