// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ecrireEnregistrement, lireLigne, listerTable, supprimerBase } from "../../socle/donnees/db";
import { resoudreConflit } from "./conflits";
import { useConflitsEnAttente } from "./useConflitsEnAttente";
import type { Conflit } from "./fusion";

const VAC = "vaccinations_bebe";
const conflit = (id: string, source: Conflit["source"]): Conflit => ({
  table: VAC, id, source, local: { id, nom_vaccin: "L", version_enregistrement: 1 }, distant: { id, nom_vaccin: "D", version_enregistrement: 1 },
});

beforeEach(() => supprimerBase());

describe("settling a conflict", () => {
  it("a package conflict is written here and answers the team screen's message", async () => {
    await ecrireEnregistrement(VAC, { id: "r1", nom_vaccin: "L" }, "maman");
    const wifi = vi.fn();
    expect(await resoudreConflit(conflit("r1", "paquet"), "distant", { utilisateur: "maman", resoudreWifi: wifi })).toBe("Conflit résolu sur r1 (version distante appliquée).");
    expect(await lireLigne(VAC, "r1")).toMatchObject({ nom_vaccin: "D", version_enregistrement: 2 });
    expect(wifi).not.toHaveBeenCalled();
  });

  it("a Wi-Fi conflict goes to the session, and is never written here", async () => {
    const wifi = vi.fn(async () => undefined);
    expect(await resoudreConflit(conflit("r1", "wifi"), "local", { utilisateur: "awa", resoudreWifi: wifi })).toBeNull();
    expect(wifi).toHaveBeenCalledWith(conflit("r1", "wifi"), "local");
    await expect(resoudreConflit(conflit("r1", "wifi"), "local", { utilisateur: "awa" })).rejects.toThrow("Session Wi-Fi non active.");
    expect(await listerTable(VAC)).toEqual([]);
  });

  it("on the owner's PC, a Wi-Fi change met by a newer row of the owner's is settled here", async () => {
    await ecrireEnregistrement(VAC, { id: "r1", nom_vaccin: "L" }, "maman");
    const distant = { id: "r1", nom_vaccin: "Téléphone", version_enregistrement: 3 };
    const message = await resoudreConflit({ ...conflit("r1", "wifi"), distant }, "distant", { utilisateur: "maman", appareilMaitre: true });
    expect(message).toBe("Conflit résolu sur r1 (version distante appliquée).");
    expect(await lireLigne(VAC, "r1")).toMatchObject({ nom_vaccin: "Téléphone", version_enregistrement: 4 });
  });
});

describe("pending list", () => {
  it("appends, drops the head, and empties for the back request", () => {
    const { result } = renderHook(() => useConflitsEnAttente());
    expect(result.current.vider()).toBe(false);
    act(() => result.current.ajouter([conflit("a", "paquet"), conflit("b", "wifi")]));
    act(() => result.current.ajouter([conflit("c", "paquet")]));
    expect(result.current.conflits.map((c) => c.id)).toEqual(["a", "b", "c"]);
    act(() => result.current.retirerPremier());
    expect(result.current.conflits.map((c) => c.id)).toEqual(["b", "c"]);
    let vide = false;
    act(() => void (vide = result.current.vider()));
    expect(vide).toBe(true);
    expect(result.current.conflits).toEqual([]);
    expect(result.current.vider()).toBe(false);
  });
});
