// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { CATALOGUE } from "../../socle/registres/catalogue";
import { structureParDefaut } from "../../socle/registres/structure";
import { BoutonWhatsApp } from "./BoutonWhatsApp";
import { MESSAGE_FICHE_PARTAGEE, adresseWhatsApp, messageFiche } from "./whatsapp";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

it("opens the record's summary in WhatsApp and reports the outcome to the screen", async () => {
  const ouvrir = vi.spyOn(window, "open").mockReturnValue(null);
  const onResultat = vi.fn();
  const module = CATALOGUE[4];
  const record = { ...module.exemples[0], id: "ex-module5-1" };
  const structure = structureParDefaut();
  render(<BoutonWhatsApp module={module} record={record} structure={structure} devise="FCFA" onResultat={onResultat} />);
  fireEvent.click(screen.getByRole("button", { name: "WhatsApp" }));
  await waitFor(() => expect(onResultat).toHaveBeenCalledWith({ ok: true, message: MESSAGE_FICHE_PARTAGEE }));
  expect(ouvrir).toHaveBeenCalledExactlyOnceWith(adresseWhatsApp(messageFiche(module, record, structure, "FCFA")), "_blank", "noopener,noreferrer");
  expect(screen.getByRole("button", { name: "WhatsApp" })).toHaveProperty("disabled", false);
});
