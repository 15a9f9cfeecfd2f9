// Tells a collaborator's browser (a page served by the owner's LAN server) from the owner's own
// window. Decided once at start from the address, the page marker and, when in doubt, the server.

export interface InfoServeur {
  mode_principal: boolean;
  app_nom?: string;
  app_version?: string;
  structure_nom?: string;
  revision?: number;
}

export interface Detection {
  estSecondaire: boolean;
  inviteParam: string;
  structure_nom: string;
  info: InfoServeur | null;
}

export interface EntreesDetection {
  hotePresent: boolean;
  /** Full page address. */
  adresse: string;
  /** Whether the page head carries the marker inserted by the LAN server. */
  marqueurServeur: boolean;
  /** Fetch of the page's own origin; only "/api/wifi/info" is asked. */
  charger: (chemin: string, init: RequestInit) => Promise<Response>;
}

export const MARQUEUR_SERVEUR = "kalixo-wifi-host";
export const ROUTE_REJOINDRE = "/rejoindre-equipe";

export async function detecterCollaborateur(e: EntreesDetection): Promise<Detection> {
  let url: URL | null = null;
  try {
    url = new URL(e.adresse);
  } catch {
    url = null;
  }
  const inviteParam = (url?.searchParams.get("invite") ?? "").trim();
  const surRoute = (url?.pathname ?? "").includes(ROUTE_REJOINDRE);
  const indice = surRoute || inviteParam !== "";
  const non: Detection = { estSecondaire: false, inviteParam, structure_nom: "", info: null };
  const selonIndice: Detection = { ...non, estSecondaire: indice };

  if (e.hotePresent && !indice) return non;
  if (!e.marqueurServeur && !indice) return non;

  try {
    const rep = await e.charger("/api/wifi/info", { headers: { Accept: "application/json" }, cache: "no-store" });
    if (!rep.ok) return selonIndice;
    if (!(rep.headers.get("content-type") ?? "").includes("application/json")) return non;
    const corps = (await rep.json()) as unknown;
    if (corps && typeof corps === "object" && (corps as InfoServeur).mode_principal === true) {
      const info = corps as InfoServeur;
      return {
        estSecondaire: true,
        inviteParam,
        structure_nom: typeof info.structure_nom === "string" ? info.structure_nom : "",
        info,
      };
    }
    return selonIndice;
  } catch {
    return selonIndice;
  }
}
