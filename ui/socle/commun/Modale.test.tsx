// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Modale } from "./Modale";

afterEach(cleanup);

function afficher(occupe = false) {
  const onSubmit = vi.fn((e: { preventDefault(): void }) => e.preventDefault());
  const onFermer = vi.fn();
  render(
    <>
      <button type="button">Dehors</button>
      <Modale
        titre="Phrase secrète"
        onSubmit={onSubmit}
        onFermer={onFermer}
        occupe={occupe}
        focusTitre
        actions={
          <>
            <button type="button" onClick={onFermer}>
              Annuler
            </button>
            <button type="submit">Valider</button>
          </>
        }
      >
        <input aria-label="Phrase" />
      </Modale>
    </>,
  );
  return { onSubmit, onFermer, dialogue: screen.getByRole("dialog", { name: "Phrase secrète" }) };
}

describe("Modale", () => {
  it("is a form around its field and buttons: the submit button (as Enter in the field) submits it", () => {
    const { onSubmit, onFermer } = afficher();
    const champ = screen.getByLabelText("Phrase") as HTMLInputElement;
    const valider = screen.getByRole("button", { name: "Valider" }) as HTMLButtonElement;
    expect(champ.form).not.toBeNull();
    expect(valider.form).toBe(champ.form);
    fireEvent.click(valider);
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(onFermer).not.toHaveBeenCalled();
  });

  it("closes on Escape pressed inside it, not while busy nor from outside; the title takes the focus", () => {
    const { onFermer, dialogue } = afficher();
    expect(document.activeElement).toBe(screen.getByRole("heading", { name: "Phrase secrète" }));
    fireEvent.keyDown(screen.getByRole("button", { name: "Dehors" }), { key: "Escape" });
    fireEvent.keyDown(screen.getByLabelText("Phrase"), { key: "Enter" });
    expect(onFermer).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByLabelText("Phrase"), { key: "Escape" });
    expect(onFermer).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(dialogue, { key: "Escape" });
    expect(onFermer).toHaveBeenCalledTimes(2);
    cleanup();

    const occupee = afficher(true);
    fireEvent.keyDown(screen.getByLabelText("Phrase"), { key: "Escape" });
    expect(occupee.onFermer).not.toHaveBeenCalled();
  });

  it("without a form or a closing, draws its content and actions and ignores Escape", () => {
    render(
      <Modale nom="Confirmer" titre="Confirmer la suppression" actions={<button type="button">Annuler</button>}>
        <p>Texte</p>
      </Modale>,
    );
    const d = screen.getByRole("dialog", { name: "Confirmer" });
    expect(d.querySelector("form")).toBeNull();
    expect(d.textContent).toBe("Confirmer la suppressionTexteAnnuler");
    fireEvent.keyDown(d, { key: "Escape" });
    expect(screen.getByRole("dialog")).toBe(d);
  });
});
