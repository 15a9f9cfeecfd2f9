// Screens whose code is fetched apart from the application's first script: the entry's metadata
// (id, title, rights, menu placement) loads with the registry, the component when first drawn or
// when the idle page fetches it ahead (see `prechargerEcrans`).
import { createContext, lazy, useContext, type ComponentType } from "react";
import type { ContexteEcran, EntreeEcran } from "./ecran";

/** Each drawing of a screen area, and each new try in it, has its own number. */
export const EssaiEcran = createContext(0);
let dernierEssai = 0;
export function nouvelEssai(): number {
  return ++dernierEssai;
}

type Chargeur = () => Promise<ComponentType<ContexteEcran>>;

/**
 * The component and the preload of a screen whose code `charger` imports. Both share one fetch; a
 * failed fetch (a collaborator's page whose server stopped answering) is shown by the screen area
 * and forgotten, so that the next try, opening or preload fetches again.
 */
export function ecranDiffere(charger: Chargeur): Pick<EntreeEcran, "Composant" | "precharger"> {
  let enCours: Promise<{ default: ComponentType<ContexteEcran> }> | null = null;
  let echoue = false;
  const charge = () =>
    (enCours ??= charger().then(
      (Composant) => {
        echoue = false;
        return { default: Composant };
      },
      (erreur: unknown) => {
        enCours = null;
        echoue = true;
        throw erreur;
      },
    ));
  // React keeps a lazy component's failure for good: a drawing under a new try of the screen area
  // takes a new one. Under the same try the failed one stays, so that the failure reaches the area.
  let Differe = lazy(charge);
  let essaiDiffere = -1;
  function EcranDiffere(c: ContexteEcran) {
    const essai = useContext(EssaiEcran);
    if (echoue && essai !== essaiDiffere) {
      echoue = false;
      Differe = lazy(charge);
    }
    essaiDiffere = essai;
    return <Differe {...c} />;
  }
  return { Composant: EcranDiffere, precharger: () => charge().then(() => undefined) };
}

/**
 * Fetches the code of every screen loaded on demand once the frame drawn now is on screen and the
 * page has been idle a moment, so that a menu entry opens at once without the fetch competing with
 * the first frame. Returns the cancel of what has not started yet.
 */
export function prechargerEcrans(ecrans: readonly EntreeEcran[]): () => void {
  let annule = false;
  const lancer = () => {
    if (annule) return;
    for (const e of ecrans) e.precharger?.().catch(() => undefined);
  };
  const w = globalThis as typeof globalThis & { requestIdleCallback?: (f: () => void, o?: { timeout: number }) => number };
  // Two animation frames: the frame is painted. Then a short wait and an idle moment where the engine
  // has idle callbacks.
  const apresImage = () => setTimeout(() => (w.requestIdleCallback ? w.requestIdleCallback(lancer, { timeout: 2000 }) : lancer()), DELAI_PRECHARGEMENT_MS);
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => requestAnimationFrame(apresImage));
  else setTimeout(apresImage, 0);
  return () => {
    annule = true;
  };
}

/** The wait between the painted frame and the preload. */
const DELAI_PRECHARGEMENT_MS = 300;
