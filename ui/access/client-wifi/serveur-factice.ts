// Test aid: a stand-in for the owner's LAN server behind `fetch`, answering from handlers and
// recording every request. Imported by tests only.
import type { Chargeur } from "./api";

export interface RequeteRecue {
  methode: string;
  chemin: string;
  entetes: Record<string, string>;
  corps: unknown;
  /** The body text exactly as sent. */
  texte: string;
}

/** A handler answers a status and a JSON body, a raw text body, or "reseau" for a network failure. */
export type Reponse = { statut: number; corps?: unknown; texte?: string } | "reseau";
export type Gestionnaire = (r: RequeteRecue) => Reponse;

export function serveurFactice(routes: Record<string, Gestionnaire>) {
  const requetes: RequeteRecue[] = [];
  const charger: Chargeur = async (chemin, init = {}) => {
    const methode = init.method ?? "GET";
    const texte = typeof init.body === "string" ? init.body : "";
    let corps: unknown = null;
    try {
      corps = texte ? JSON.parse(texte) : null;
    } catch {
      corps = null;
    }
    const entetes = Object.fromEntries(Object.entries((init.headers ?? {}) as Record<string, string>));
    const requete: RequeteRecue = { methode, chemin, entetes, corps, texte };
    requetes.push(requete);
    const route = routes[`${methode} ${chemin.split("?")[0]}`];
    const reponse: Reponse = route ? route(requete) : { statut: 404, texte: "Not found" };
    if (reponse === "reseau") throw new TypeError("Failed to fetch");
    const contenu = reponse.texte ?? JSON.stringify(reponse.corps ?? {});
    return new Response(contenu, { status: reponse.statut, headers: { "content-type": reponse.texte !== undefined ? "text/plain" : "application/json" } });
  };
  return { charger, requetes, routes };
}
