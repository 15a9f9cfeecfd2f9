// The "Courbes OMS" screen as its own chunk: fetched when the screen is first opened, so that the
// application's start-up bundle does not carry it.
import { Suspense, lazy } from "react";
import type { ProprietesEcranCourbesOms } from "./EcranCourbesOms";

const Ecran = lazy(() => import("./EcranCourbesOms").then((m) => ({ default: m.EcranCourbesOms })));

export function EcranCourbesOmsDiffere(p: ProprietesEcranCourbesOms) {
  return (
    <Suspense fallback={<p className="ecran-attente">Chargement des courbes OMS…</p>}>
      <Ecran {...p} />
    </Suspense>
  );
}
