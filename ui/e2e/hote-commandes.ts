// The desktop host in command mode (`kalixo-nidora --commands`) for browser tests and benches: one
// JSON request per line in, one answer per line out, in order. A page-side stand-in for the web
// view's bridge (`window.webkit.messageHandlers.kalixo`) forwards the page's commands to it, so the
// owner's page runs against the real host from Chromium.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";
import type { BrowserContext, Page } from "playwright-core";

const LIGNE_CHANGEMENT_WIFI = '{"evenement":"changement_wifi"}';
/** The event the window's host dispatches on the page's window (see access/equipe/reveil-hote.ts). */
const EVENEMENT_PAGE = "kalixo-changement-wifi";

/** One host process with its own user folders under `dossier` (HOME, USERPROFILE, LOCALAPPDATA, XDG). */
export class HoteCommandes {
  private attente: ((ligne: string) => void)[] = [];
  private ecouteurs: (() => void)[] = [];
  private constructor(
    private readonly processus: ChildProcessWithoutNullStreams,
    readonly dossier: string,
  ) {
    createInterface({ input: processus.stdout }).on("line", (ligne) => {
      // A collaborator's change announced between two answers (hosts started with `evenements`).
      if (ligne === LIGNE_CHANGEMENT_WIFI) for (const f of this.ecouteurs) f();
      else this.attente.shift()?.(ligne);
    });
  }

  /** `evenements`: the host also announces collaborators' changes, as the window tells its page. */
  static lancer(binaire: string, dossier: string, options: { evenements?: boolean } = {}): HoteCommandes {
    const env = { ...process.env, HOME: dossier, USERPROFILE: dossier, LOCALAPPDATA: join(dossier, "local"), XDG_DATA_HOME: join(dossier, "data"), XDG_CONFIG_HOME: join(dossier, "config") };
    if (options.evenements) Object.assign(env, { KALIXO_EVENEMENTS: "1" });
    return new HoteCommandes(spawn(binaire, ["--commands"], { env, stdio: ["pipe", "pipe", "pipe"] }), dossier);
  }

  /** Calls `f` at each collaborator's change the host announces. */
  surChangementWifi(f: () => void): void {
    this.ecouteurs.push(f);
  }

  /** Each announced change reaches `page` as the window's host delivers it: an event on its window. */
  relayerVers(page: Page): void {
    this.surChangementWifi(() => {
      void page.evaluate((nom) => window.dispatchEvent(new CustomEvent(nom)), EVENEMENT_PAGE).catch(() => undefined);
    });
  }

  /** Sends one request; its answer, since the host answers line by line in order. */
  envoyer(requete: string): Promise<string> {
    return new Promise((ok) => {
      this.attente.push(ok);
      this.processus.stdin.write(`${requete.replace(/\n/g, " ")}\n`);
    });
  }

  arreter(): void {
    if (this.processus.pid !== undefined && this.processus.exitCode === null) process.kill(this.processus.pid, "SIGKILL");
  }
}

export interface CommandePage {
  cmd: string;
  args?: Record<string, unknown>;
}

/**
 * Installs the bridge stand-in in every page of `cible` (before its scripts run): each message the
 * page posts goes to `traiter`, whose text is the page's answer. By default `traiter` forwards the
 * command to `hote` unchanged.
 */
export async function brancherPont(cible: BrowserContext | Page, traiter: (m: CommandePage) => Promise<string> | string): Promise<void> {
  await cible.exposeFunction("__kalixoHote", (texte: string) => traiter(JSON.parse(texte) as CommandePage));
  await cible.addInitScript(() => {
    const w = window as unknown as { webkit: unknown; __kalixoHote: (t: string) => Promise<string> };
    w.webkit = { messageHandlers: { kalixo: { postMessage: (m: unknown) => w.__kalixoHote(JSON.stringify(m)) } } };
  });
}
