// The secret hash with which every PIN and password is stored, compared and sent:
// PBKDF2-HMAC-SHA-256, 600 000 iterations, 256-bit output as 64 lower-case hex digits,
// over the UTF-8 bytes of the secret exactly as typed and the account's 16-byte salt.

import { pbkdf2Async } from "@noble/hashes/pbkdf2.js";
import { sha256 } from "@noble/hashes/sha2.js";
import { enHex } from "./formats";

export const ITERATIONS_SECRET = 600_000;

/** The salt text read two hex digits at a time; a malformed text is refused. */
export function hexVersOctets(hex: string): Uint8Array<ArrayBuffer> {
  if (hex.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(hex)) throw new Error("Sel du compte illisible.");
  const octets = new Uint8Array(hex.length / 2);
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

/** N random bytes (16 by default) from the cryptographic generator, as 2N lower-case hex digits. */
export function genererSel(nombreOctets = 16): string {
  const octets = new Uint8Array(nombreOctets);
  globalThis.crypto.getRandomValues(octets);
  return enHex(octets);
}

/**
 * Secret hash of a PIN or password with a hex salt. Web Crypto does the work; a page opened
 * over plain HTTP on the local network (no secure context, hence no `crypto.subtle`) falls back
 * to the same computation in script, which gives the same digits more slowly.
 */
export async function hacherSecret(secret: string, selHex: string, iterations = ITERATIONS_SECRET): Promise<string> {
  const mot = new TextEncoder().encode(secret);
  const sel = hexVersOctets(selHex);
  const subtle = globalThis.crypto?.subtle;
  if (subtle) {
    const cle = await subtle.importKey("raw", mot, "PBKDF2", false, ["deriveBits"]);
    const bits = await subtle.deriveBits({ name: "PBKDF2", hash: "SHA-256", salt: sel, iterations }, cle, 256);
    return enHex(new Uint8Array(bits));
  }
  return enHex(await pbkdf2Async(sha256, mot, sel, { c: iterations, dkLen: 32 }));
}
