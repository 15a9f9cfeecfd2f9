// Status of the owner's LAN server as the host reports it.
import { invoke } from "../../engine/commun/hote";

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
