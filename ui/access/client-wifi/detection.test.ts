import { describe, expect, it } from "vitest";
import { detecterCollaborateur } from "./detection";

type Reponse = "principal" | "autre-json" | "html" | "erreur-500" | "reseau";

function chargeur(rep: Reponse, appels: string[]) {
  return async (chemin: string) => {
    appels.push(chemin);
    if (rep === "reseau") throw new TypeError("Failed to fetch");
    if (rep === "erreur-500") return new Response("x", { status: 500 });
    if (rep === "html") return new Response("<html>", { headers: { "content-type": "text/html" } });
    const corps = rep === "principal" ? { mode_principal: true, structure_nom: "Crèche Bonheur" } : { mode_principal: false };
    return new Response(JSON.stringify(corps), { headers: { "content-type": "application/json; charset=utf-8" } });
  };
}

describe("detecterCollaborateur", () => {
  const cas: Array<[string, boolean, string, boolean, Reponse, boolean, boolean]> = [
    // name, host, address, marker, server reply, expected collaborator, server asked
    ["owner window, plain address", true, "kalixo://app/index.html", false, "principal", false, false],
    ["owner window even with the marker", true, "http://x/", true, "principal", false, false],
    ["ordinary browser, no hint at all", false, "http://127.0.0.1:5000/", false, "principal", false, false],
    ["marker and server in main mode", false, "http://192.0.2.1:47820/", true, "principal", true, true],
    ["marker but server says not main", false, "http://h/", true, "autre-json", false, true],
    ["marker but HTML reply", false, "http://h/", true, "html", false, true],
    ["join route, server failing", false, "http://h/rejoindre-equipe", false, "erreur-500", true, true],
    ["invite parameter, network down", false, "http://h/?invite=123456", false, "reseau", true, true],
    ["host with join route asks the server", true, "http://h/rejoindre-equipe?invite=1", false, "principal", true, true],
    ["marker only, network down", false, "http://h/", true, "reseau", false, true],
    ["blank invite parameter is no hint", false, "http://h/?invite=%20", false, "principal", false, false],
  ];
  it.each(cas)("%s", async (_n, hote, adresse, marqueur, rep, attendu, interroge) => {
    const appels: string[] = [];
    const r = await detecterCollaborateur({ hotePresent: hote, adresse, marqueurServeur: marqueur, charger: chargeur(rep, appels) });
    expect(r.estSecondaire).toBe(attendu);
    expect(appels.length > 0).toBe(interroge);
  });

  it("keeps the invite code trimmed and the organisation name from the server", async () => {
    const r = await detecterCollaborateur({
      hotePresent: false,
      adresse: "http://h/rejoindre-equipe?invite=%20654321%20",
      marqueurServeur: true,
      charger: chargeur("principal", []),
    });
    expect(r).toMatchObject({ estSecondaire: true, inviteParam: "654321", structure_nom: "Crèche Bonheur" });
  });
});
