// @vitest-environment jsdom
// Record counts read after the first screen (a lock screen does not wait for them) reach the
// session once read, unless a count was asked since: a late answer never hides a newer one.
import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ecrireCompte, supprimerBase } from "../socle/donnees/db";
import { lancerLecturesDemarrage, lecturesDemarrageFinies } from "./demarrage";
import { useSession } from "./useSession";

type Comptes = { [moduleId: string]: number };
// Each count asked waits here until the test answers it.
const comptages = vi.hoisted(() => ({ reponses: [] as ((c: Comptes) => void)[] }));
vi.mock("../socle/donnees/comptages", () => ({
  compterModules: () => new Promise<Comptes>((r) => comptages.reponses.push(r)),
}));

beforeEach(async () => {
  await supprimerBase();
  sessionStorage.clear();
  comptages.reponses = [];
});

describe("record counts behind a lock screen", () => {
  it.each<[string, boolean, number]>([
    ["reach the session once read", false, 3],
    ["give way to a count asked since", true, 7],
  ])("%s", async (_n, redemande, attendu) => {
    await ecrireCompte({
      id: "a1",
      identifiant: "awa",
      nom_affiche: "awa",
      nom_complet: "Awa Diallo",
      role: "proprietaire",
      sel_hex: "00112233445566778899aabbccddeeff",
      pin_hash_hex: "0".repeat(64),
      actif: true,
      cree_le: "2026-11-18T09:30:00.000Z",
    });
    lancerLecturesDemarrage();
    await lecturesDemarrageFinies(); // over while the count is still unanswered
    const { result } = renderHook(() => useSession());
    expect(result.current.verrouille).toBe(true);
    const [auDemarrage] = comptages.reponses;
    let refait: Promise<void> | undefined;
    if (redemande) {
      act(() => void (refait = result.current.rafraichirCompteurs()));
      await act(async () => {
        comptages.reponses[1]({ module1: 7 });
        await refait;
      });
    }
    await act(async () => auDemarrage({ module1: 3 }));
    await waitFor(() => expect(result.current.enregistrementsParModule).toEqual({ module1: attendu }));
  });
});
