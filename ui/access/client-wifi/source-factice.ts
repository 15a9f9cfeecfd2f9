// Test aid: a stand-in for the browser's EventSource that the test drives. Imported by tests only.
import type { SourceEvenements } from "./evenements";

/** A stand-in for the browser's EventSource that the test drives. */
export class SourceFactice implements SourceEvenements {
  static ouvertes: SourceFactice[] = [];
  readyState = 0;
  onerror: ((e: Event) => void) | null = null;
  fermee = false;
  private ecouteurs = new Map<string, ((e: MessageEvent) => void)[]>();
  constructor(readonly url: string) {
    SourceFactice.ouvertes.push(this);
  }
  addEventListener(type: string, ecouteur: (e: MessageEvent) => void): void {
    this.ecouteurs.set(type, [...(this.ecouteurs.get(type) ?? []), ecouteur]);
  }
  close(): void {
    this.fermee = true;
    this.readyState = 2;
  }
  emettre(type: string, data: string): void {
    this.readyState = 1;
    for (const f of this.ecouteurs.get(type) ?? []) f(new MessageEvent(type, { data }));
  }
  /** The browser gave up (refused, or the connection could not be made again): readyState CLOSED. */
  abandonner(): void {
    this.readyState = 2;
    this.onerror?.(new Event("error"));
  }
  /** A dropped connection the browser retries by itself. */
  couper(): void {
    this.readyState = 0;
    this.onerror?.(new Event("error"));
  }
}
