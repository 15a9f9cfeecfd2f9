// Reads the shell needs beyond the database module's own accessors.
import { CATALOGUE } from "../catalogue";
import { listerTable } from "../db";
import { invoke } from "../hote";

/** Records per module, training records left out (example records count). */
export async function compterModules(): Promise<{ [moduleId: string]: number }> {
  const comptes: { [moduleId: string]: number } = {};
  for (const m of CATALOGUE) {
    const lignes = await listerTable(m.table);
    comptes[m.id] = lignes.filter((l) => l.est_formation !== true).length;
  }
  return comptes;
}

export interface EtatServeurLan {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: unknown[];
  revision: number;
}

export function etatServeurInitial(): EtatServeurLan {
  return { actif: false, ip: "127.0.0.1", port: 47820, url_base: "", sessions: [], revision: 0 };
}

/** Status of the LAN server as the host reports it, normalised field by field. */
export function normaliserEtatServeur(brut: unknown): EtatServeurLan {
  const e = etatServeurInitial();
  let v: unknown = brut;
  if (typeof v === "string") {
    try {
      v = JSON.parse(v);
    } catch {
      return e;
    }
  }
  if (!v || typeof v !== "object") return e;
  const o = v as Record<string, unknown>;
  return {
    actif: o.actif === true,
    ip: typeof o.ip === "string" ? o.ip : e.ip,
    port: typeof o.port === "number" && Number.isInteger(o.port) ? o.port : e.port,
    url_base: typeof o.url_base === "string" ? o.url_base : e.url_base,
    sessions: Array.isArray(o.sessions) ? o.sessions : [],
    revision: typeof o.revision === "number" ? o.revision : e.revision,
  };
}

export async function lireEtatServeur(): Promise<EtatServeurLan> {
  return normaliserEtatServeur(await invoke("etat_serveur_wifi", {}));
}
