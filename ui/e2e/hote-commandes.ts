// The desktop host in command mode (`kalixo-nidora --commands`) for browser tests and benches: one
// JSON request per line in, one answer per line out, in order. A page-side stand-in for the web
// view's bridge (`window.webkit.messageHandlers.kalixo`) forwards the page's commands to it, so the
// owner's page runs against the real host from Chromium.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";
import type { BrowserContext, Page } from "playwright-core";

/** One host process with its own user folders under `dossier` (HOME, USERPROFILE, LOCALAPPDATA, XDG). */
export class HoteCommandes {
  private attente: ((ligne: string) => void)[] = [];
  private constructor(
    private readonly processus: ChildProcessWithoutNullStreams,
    readonly dossier: string,
  ) {
    createInterface({ input: processus.stdout }).on("line", (ligne) => this.attente.shift()?.(ligne));
  }

  static lancer(binaire: string, dossier: string): HoteCommandes {
    const env = { ...process.env, HOME: dossier, USERPROFILE: dossier, LOCALAPPDATA: join(dossier, "local"), XDG_DATA_HOME: join(dossier, "data"), XDG_CONFIG_HOME: join(dossier, "config") };
    return new HoteCommandes(spawn(binaire, ["--commands"], { env, stdio: ["pipe", "pipe", "pipe"] }), dossier);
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
