// What stays pinned at the top of the window (the header, the practice banner under it, the phone
// context bars) hides what scrolls under it. The style sheet keeps anchors, focused fields and
// messages below that band through `scroll-margin-top`; these helpers give it the practice
// banner's height and bring every message shown in answer to an action into view.

/** Messages of the screens: the message banner of every screen and the errors of a form. */
export const SELECTEUR_MESSAGES = ".bandeau-message, .erreur-formulaire";

/** The message elements a DOM change shows or rewrites (the innermost change first). */
export function messagesTouches(mutations: readonly MutationRecord[]): Element[] {
  const trouves: Element[] = [];
  const noter = (el: Element | null) => {
    if (el && !trouves.includes(el)) trouves.push(el);
  };
  for (const m of mutations) {
    const cible = m.target instanceof Element ? m.target : m.target.parentElement;
    noter(cible?.closest(SELECTEUR_MESSAGES) ?? null);
    for (const n of m.addedNodes) {
      if (!(n instanceof Element)) continue;
      if (n.matches(SELECTEUR_MESSAGES)) noter(n);
      else n.querySelectorAll(SELECTEUR_MESSAGES).forEach(noter);
    }
  }
  return trouves;
}

/**
 * Brings into view, below the pinned band, every message that appears or changes inside `zone`
 * (the screen area); answers the function that stops watching.
 */
export function suivreMessages(zone: Element): () => void {
  if (typeof MutationObserver === "undefined") return () => undefined;
  const observateur = new MutationObserver((mutations) => {
    const messages = messagesTouches(mutations).filter((el) => el.isConnected && el.getClientRects().length > 0);
    const dernier = messages[messages.length - 1];
    dernier?.scrollIntoView?.({ block: "nearest" });
  });
  observateur.observe(zone, { childList: true, subtree: true, characterData: true });
  return () => observateur.disconnect();
}

/** Keeps `--hauteur-formation` on the root element at the height of `bandeau` (0 without it). */
export function suivreHauteurBandeau(bandeau: HTMLElement | null): () => void {
  const racine = document.documentElement;
  if (!bandeau) {
    racine.style.removeProperty("--hauteur-formation");
    return () => undefined;
  }
  const mesurer = () => racine.style.setProperty("--hauteur-formation", `${bandeau.getBoundingClientRect().height}px`);
  mesurer();
  const observateur = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(mesurer);
  observateur?.observe(bandeau);
  return () => {
    observateur?.disconnect();
    racine.style.removeProperty("--hauteur-formation");
  };
}
