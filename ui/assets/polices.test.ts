// The text's font stack on a Linux desktop: the page's first script marks the platform before the
// first paint, and the marked stack is the general one without the families only other systems
// have, so that the first layout looks up no absent family while the look stays the same.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

const page = readFileSync(new URL("./index.html", import.meta.url), "utf8");
const styles = readFileSync(new URL("./styles.css", import.meta.url), "utf8");
/** Families that only Windows or Apple systems have. */
const AUTRES_SYSTEMES = ['"Segoe UI"', "-apple-system"];

function scriptEnLigne(): string {
  const m = /<script>([\s\S]*?)<\/script>/.exec(page);
  if (!m) throw new Error("index.html sans script en ligne");
  return m[1];
}

/** Runs the page's first script as a browser with that user agent would; returns the root's attributes. */
function executer(userAgent: string, theme: string | null = null): Record<string, string> {
  const attributs: Record<string, string> = {};
  const document = { documentElement: { setAttribute: (n: string, v: string) => (attributs[n] = v) } };
  const localStorage = { getItem: (cle: string) => (cle === "kalixo-theme" ? theme : null) };
  new Function("document", "navigator", "localStorage", scriptEnLigne())(document, { userAgent }, localStorage);
  return attributs;
}

function familles(pile: string): string[] {
  return pile.split(",").map((f) => f.trim());
}

describe("the font stack on a Linux desktop", () => {
  it.each([
    ["the desktop window (WebKitGTK)", "Mozilla/5.0 (X11; Ubuntu; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15", "linux"],
    ["Chromium on a Linux desktop", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 Safari/537.36", "linux"],
    ["a phone on Android", "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 Mobile Safari/537.36", undefined],
    ["Windows", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 Safari/537.36 Edg/140.0.0.0", undefined],
    ["an iPhone", "Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Mobile/15E148 Safari/604.1", undefined],
  ])("%s: the platform mark set before the first paint", (_nom, userAgent, marque) => {
    expect(executer(userAgent)["data-polices"]).toBe(marque);
  });

  it("keeps applying the stored theme", () => {
    expect(executer("Mozilla/5.0 (X11; Linux x86_64)", "sombre")).toEqual({ "data-theme": "sombre", "data-polices": "linux" });
  });

  it.each([
    ["the interface's style sheet", styles, /:root\s*\{[^}]*?font-family:\s*([^;]+);/, /:root\[data-polices="linux"\]\s*\{\s*font-family:\s*([^;]+);/],
    ["the loading text of the page", page, /\.chargement-initial\s*\{[^}]*?font-family:\s*([^;]+);/, /:root\[data-polices="linux"\] \.chargement-initial\s*\{\s*font-family:\s*([^;]+);/],
  ])("%s: the marked stack is the general one less the other systems' families", (_nom, texte, general, linux) => {
    const pileGenerale = general.exec(texte)?.[1];
    const pileLinux = linux.exec(texte)?.[1];
    expect(pileGenerale, "pile générale").toBeDefined();
    expect(pileLinux, "pile Linux").toBeDefined();
    expect(familles(pileGenerale!)).toEqual(expect.arrayContaining(AUTRES_SYSTEMES));
    expect(familles(pileLinux!)).toEqual(familles(pileGenerale!).filter((f) => !AUTRES_SYSTEMES.includes(f)));
  });
});
