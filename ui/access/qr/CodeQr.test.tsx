// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { CodeQr } from "./CodeQr";
import { encoderQr } from "./qr";

afterEach(cleanup);

it("shows the data URL in an img of 176 px, captioned for the join page", () => {
  const lien = "http://192.168.1.20:47820/rejoindre-equipe";
  render(<CodeQr texte={lien} />);
  const image = screen.getByRole("img", { name: `Code QR : ${lien}` });
  const legende = screen.getByText("Scanner pour rejoindre");
  expect(legende.tagName).toBe("FIGCAPTION");
  expect(legende.closest("figure")?.contains(image)).toBe(true);
  expect(image.getAttribute("src")).toBe(encoderQr(lien, 200));
  expect([image.getAttribute("width"), image.getAttribute("height")]).toEqual(["176", "176"]);
});
