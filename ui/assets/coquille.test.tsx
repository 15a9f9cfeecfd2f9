// @vitest-environment jsdom
// The page's own first frame (index.html), painted before the interface's scripts have run, is the
// interface's reduced frame as it draws it on a desktop with the loading text, so that the
// interface's first screen takes its place without the header moving or changing.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { CadreReduit } from "../app/AvantSession";
import { APPLICATION } from "../socle/commun/constantes";

const page = new DOMParser().parseFromString(readFileSync(join(import.meta.dirname, "index.html"), "utf8"), "text/html");

/** A copy of `n` without comments, whitespace-only text and the given attribute. */
function nettoye(n: Element, sansAttribut: string): Element {
  const copie = n.cloneNode(true) as Element;
  copie.removeAttribute(sansAttribut);
  const parcours = document.createTreeWalker(copie, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_COMMENT);
  const aRetirer: Node[] = [];
  while (parcours.nextNode()) {
    const c = parcours.currentNode;
    if (c.nodeType === Node.COMMENT_NODE || (c.textContent ?? "").trim() === "") aRetirer.push(c);
  }
  for (const c of aRetirer) c.parentNode?.removeChild(c);
  return copie;
}

describe("the page's first frame", () => {
  const racine = page.getElementById("root");
  const coquille = racine?.querySelector("[data-coquille]");

  it("is the only content of the interface's root", () => {
    expect(coquille).toBeTruthy();
    expect(racine?.children.length).toBe(1);
    expect(racine?.firstElementChild).toBe(coquille);
  });

  it("is the interface's reduced frame on a desktop with its loading text", () => {
    const conteneur = document.createElement("div");
    conteneur.innerHTML = renderToStaticMarkup(
      <CadreReduit disposition="bureau">
        <p className="chargement-initial">Chargement de {APPLICATION.nom}...</p>
      </CadreReduit>,
    );
    const attendu = nettoye(conteneur.querySelector(".cadre")!, "data-coquille");
    const dessine = nettoye(coquille!, "data-coquille");
    expect(dessine.outerHTML).toBe(attendu.outerHTML);
    expect(dessine.isEqualNode(attendu)).toBe(true);
  });
});
