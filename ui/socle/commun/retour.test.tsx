// @vitest-environment jsdom
// The back request's order: which open thing takes the step, whatever the order in which things
// opened; and handlers that come and go with what they close.
import { act, cleanup, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ETAPES_RETOUR, FournisseurRetour, PileRetour, useRetour } from "./retour";

afterEach(() => cleanup());

type Etape = keyof typeof ETAPES_RETOUR;

/** Registers one handler per open thing, in the given order; answers who took the step (null: nobody). */
function qui(ouverts: Etape[]): Etape | null {
  const pile = new PileRetour();
  let preneur: Etape | null = null;
  for (const e of ouverts)
    pile.inscrire(ETAPES_RETOUR[e], () => {
      preneur = e;
      return true;
    });
  pile.retour();
  return preneur;
}

describe("back request order", () => {
  it.each<[Etape[], Etape | null]>([
    [[], null],
    [["pile"], "pile"],
    [["pile", "espace"], "espace"],
    [["espace", "menus"], "menus"],
    [["menus", "garde"], "garde"],
    [["menus", "calendrier"], "calendrier"],
    [["garde", "calendrier", "menus", "espace", "pile"], "calendrier"],
    [["pile", "espace", "menus", "garde"], "garde"],
    [["pile", "menus", "conflits"], "conflits"],
    [["conflits", "phraseSecrete"], "phraseSecrete"],
    [["phraseSecrete", "garde"], "garde"],
    [["espace", "conflits", "calendrier"], "calendrier"],
  ])("open %j: %s takes it", (ouverts, attendu) => {
    expect(qui(ouverts)).toBe(attendu);
    expect(qui([...ouverts].reverse())).toBe(attendu);
  });

  it("passes over a handler that declines, and within one step asks the latest first", () => {
    const pile = new PileRetour();
    const vu: string[] = [];
    pile.inscrire(ETAPES_RETOUR.pile, () => (vu.push("pile"), true));
    pile.inscrire(ETAPES_RETOUR.espace, () => (vu.push("espace ancien"), true));
    pile.inscrire(ETAPES_RETOUR.espace, () => (vu.push("espace récent"), false));
    const retire = pile.inscrire(ETAPES_RETOUR.menus, () => (vu.push("menus"), true));
    expect(pile.retour()).toBe(true);
    retire();
    expect(pile.retour()).toBe(true);
    expect(vu).toEqual(["menus", "espace récent", "espace ancien"]);
  });

  it("a step between two others is asked between them", () => {
    const pile = new PileRetour();
    const vu: string[] = [];
    pile.inscrire(ETAPES_RETOUR.menus, () => (vu.push("menus"), false));
    pile.inscrire((ETAPES_RETOUR.garde + ETAPES_RETOUR.phraseSecrete) / 2, () => (vu.push("entre"), false));
    pile.inscrire(ETAPES_RETOUR.garde, () => (vu.push("garde"), false));
    expect(pile.retour()).toBe(false);
    expect(vu).toEqual(["garde", "entre", "menus"]);
  });
});

describe("useRetour", () => {
  function Tiroir({ etape, nom, journal }: { etape: number; nom: string; journal: string[] }) {
    const [ouvert, setOuvert] = useState(true);
    useRetour(etape, ouvert, () => {
      journal.push(nom);
      setOuvert(false);
    });
    return <p>{ouvert ? `${nom} ouvert` : `${nom} fermé`}</p>;
  }

  it("answers the window's back event, one open thing per request, then nothing", () => {
    const journal: string[] = [];
    const { container } = render(
      <FournisseurRetour>
        <Tiroir etape={ETAPES_RETOUR.espace} nom="espace" journal={journal} />
        <Tiroir etape={ETAPES_RETOUR.calendrier} nom="calendrier" journal={journal} />
        <Tiroir etape={ETAPES_RETOUR.menus} nom="menus" journal={journal} />
      </FournisseurRetour>,
    );
    const retour = () => act(() => void window.dispatchEvent(new Event("kalixo-back")));
    retour();
    expect(container.textContent).toBe("espace ouvertcalendrier fermémenus ouvert");
    retour();
    retour();
    retour();
    expect(journal).toEqual(["calendrier", "menus", "espace"]);
    expect(container.textContent).toBe("espace fermécalendrier fermémenus fermé");
  });

  it("registers nothing outside a provider", () => {
    const journal: string[] = [];
    render(<Tiroir etape={ETAPES_RETOUR.menus} nom="menus" journal={journal} />);
    act(() => void window.dispatchEvent(new Event("kalixo-back")));
    expect(journal).toEqual([]);
  });
});
