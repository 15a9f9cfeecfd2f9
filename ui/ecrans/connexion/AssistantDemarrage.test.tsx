// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AssistantDemarrage } from "./AssistantDemarrage";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("first-start wizard messages", () => {
  it("drops a field message as soon as the field is corrected, and only then", () => {
    const terminer = vi.fn(async () => undefined);
    render(<AssistantDemarrage onTerminer={terminer} />);
    fireEvent.change(screen.getByLabelText("Identifiant du Propriétaire *"), { target: { value: "maman" } });
    fireEvent.change(screen.getByLabelText("Code PIN personnel (6 chiffres) *"), { target: { value: "123" } });
    fireEvent.click(screen.getByRole("button", { name: "Configurer ma structure" }));
    fireEvent.click(screen.getByRole("button", { name: "Créer le compte et démarrer" }));
    expect(screen.getByRole("alert").textContent).toBe("Le code PIN doit comporter exactement 6 chiffres.");
    expect(terminer).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("button", { name: "Précédent" }));
    const pin = screen.getByLabelText("Code PIN personnel (6 chiffres) *");
    fireEvent.change(pin, { target: { value: "12345" } });
    expect(screen.getByRole("alert").textContent).toBe("Le code PIN doit comporter exactement 6 chiffres.");
    // Emptying another field meanwhile shows that field's message instead.
    fireEvent.change(screen.getByLabelText("Identifiant du Propriétaire *"), { target: { value: "" } });
    expect(screen.getByRole("alert").textContent).toBe("L'identifiant Propriétaire est obligatoire.");
    fireEvent.change(screen.getByLabelText("Identifiant du Propriétaire *"), { target: { value: "maman" } });
    fireEvent.change(pin, { target: { value: "123456" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Configurer ma structure" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
