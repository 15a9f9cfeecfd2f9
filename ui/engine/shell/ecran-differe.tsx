// Screens whose code is fetched apart from the application's first script: the entry's metadata
// (id, title, rights, menu placement) loads with the registry, the component when first drawn or
// when the idle page fetches it ahead (see `prechargerEcrans`).
import { lazy, type ComponentType } from "react";
import type { ContexteEcran, EntreeEcran } from "./ecran";

type Chargeur = () => Promise<ComponentType<ContexteEcran>>;

/**
 * The component and the preload of a screen whose code `charger` imports. Both share one fetch; a
 * failed fetch (a collaborator's page whose server stopped answering) is forgotten, so that the next
 * drawing or preload tries again.
 */
export function ecranDiffere(charger: Chargeur): Pick<EntreeEcran, "Composant" | "precharger"> {
  let enCours: Promise<{ default: ComponentType<ContexteEcran> }> | null = null;
  const charge = () =>
    (enCours ??= charger().then(
      (Composant) => ({ default: Composant }),
      (erreur: unknown) => {
        enCours = null;
        Differe = lazy(charge);
        throw erreur;
      },
    ));
  // React keeps a lazy component's failure for good: a new one replaces it after each failure.
  let Differe = lazy(charge);
  function EcranDiffere(c: ContexteEcran) {
    return <Differe {...c} />;
  }
  return { Composant: EcranDiffere, precharger: () => charge().then(() => undefined) };
}

/**
 * Fetches the code of every screen loaded on demand once the first frame is on screen and the page
 * is idle, so that a menu entry opens at once. Returns the cancel of what has not started yet.
 */
export function prechargerEcrans(ecrans: readonly EntreeEcran[]): () => void {
  let annule = false;
  const lancer = () => {
    if (annule) return;
    for (const e of ecrans) e.precharger?.().catch(() => undefined);
  };
  const w = globalThis as typeof globalThis & { requestIdleCallback?: (f: () => void, o?: { timeout: number }) => number };
  // Two animation frames: the first frame has been painted. Then an idle moment, or a short wait
  // where the engine has no idle callback.
  const apresImage = () => (w.requestIdleCallback ? w.requestIdleCallback(lancer, { timeout: 1500 }) : setTimeout(lancer, 200));
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => requestAnimationFrame(apresImage));
  else setTimeout(apresImage, 0);
  return () => {
    annule = true;
  };
}
