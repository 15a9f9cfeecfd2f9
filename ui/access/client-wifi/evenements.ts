// The owner's server tells an open page the moment its data moves (a server-sent event stream),
// so a change made on another phone shows here at once rather than at the next 4-second round.
// The 4-second rounds go on regardless: they remain the fall-back whenever the stream is down.

import { unALaFois } from "../../socle/commun/un-a-la-fois";

export const CHEMIN_EVENEMENTS = "/api/wifi/evenements";
/** After the stream was closed for good (refused, or the server stopped), another is opened this long after. */
export const DELAI_REPRISE_FLUX_MS = 15_000;

/** What this needs of a browser's `EventSource`. */
export interface SourceEvenements {
  readonly readyState: number;
  onerror: ((e: Event) => void) | null;
  addEventListener(type: string, ecouteur: (e: MessageEvent) => void): void;
  close(): void;
}
export type OuvrirFlux = (url: string) => SourceEvenements;

/** `EventSource.CLOSED`: the browser will not reconnect by itself. */
const FERMEE = 2;

const parEventSource: OuvrirFlux = (url) => new EventSource(url);

/** The browser's own stream, where there is one (the same function each time). */
export function ouvrirEventSource(): OuvrirFlux | null {
  return typeof EventSource === "undefined" ? null : parEventSource;
}

export interface SuiviEvenements {
  jeton: string;
  ouvrir: OuvrirFlux;
  /** Reads the snapshot; a refused session ends there. */
  rafraichir: () => Promise<void>;
  delaiReprise?: number;
}

/**
 * Follows the stream until the returned function is called: each new revision reads the snapshot
 * (one read at a time; revisions that arrive meanwhile give one more read after it). The end of the
 * session announced by the server reads the snapshot too, which meets the refusal and ends the
 * session with the server's reason. A stream the browser gave up is opened again later.
 */
export function suivreEvenements(s: SuiviEvenements): () => void {
  // An EventSource cannot send headers: the token goes in the address (same origin, never stored).
  const url = `${CHEMIN_EVENEMENTS}?jeton=${encodeURIComponent(s.jeton)}`;
  let source: SourceEvenements | null = null;
  let reprise: ReturnType<typeof setTimeout> | null = null;
  let derniere: number | null = null;
  let fini = false;

  const lire = unALaFois(() => s.rafraichir().catch(() => undefined), () => fini);

  const ouvrir = () => {
    reprise = null;
    if (fini) return;
    let src: SourceEvenements;
    try {
      src = s.ouvrir(url);
    } catch {
      reprise = setTimeout(ouvrir, s.delaiReprise ?? DELAI_REPRISE_FLUX_MS);
      return;
    }
    source = src;
    src.addEventListener("revision", (e) => {
      const revision = Number(e.data);
      if (!Number.isFinite(revision) || revision === derniere) return;
      derniere = revision;
      void lire();
    });
    src.addEventListener("fin", () => {
      src.close();
      source = null;
      void lire();
    });
    src.onerror = () => {
      // While the browser reconnects by itself, the 4-second rounds carry on.
      if (src.readyState !== FERMEE || fini) return;
      src.close();
      source = null;
      reprise = setTimeout(ouvrir, s.delaiReprise ?? DELAI_REPRISE_FLUX_MS);
    };
  };

  ouvrir();
  return () => {
    fini = true;
    if (reprise) clearTimeout(reprise);
    source?.close();
    source = null;
  };
}
