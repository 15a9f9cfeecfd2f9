// Where the current screen is drawn: a screen whose code is still being fetched leaves a quiet,
// busy area (no text unless the wait lasts); one whose code cannot be fetched says so and offers a
// new try instead of an empty page.
import { Component, Suspense, useState, type ReactNode } from "react";
import { EssaiEcran, nouvelEssai } from "./ecran-differe";
import { BandeauMessage } from "../commun/BandeauMessage";

export function AttenteEcran() {
  return (
    <div className="ecran-differe" role="status" aria-busy="true" aria-live="polite">
      <span className="ecran-differe-texte">Chargement de l'écran…</span>
    </div>
  );
}

interface ProprietesGarde {
  children: ReactNode;
  onReessayer: () => void;
}

class GardeChargement extends Component<ProprietesGarde, { echec: boolean }> {
  state = { echec: false };

  static getDerivedStateFromError(): { echec: boolean } {
    return { echec: true };
  }

  render() {
    if (!this.state.echec) return this.props.children;
    return (
      <BandeauMessage
        genre="erreur"
        action={
          <button type="button" className="bouton secondaire" onClick={this.props.onReessayer}>
            Réessayer
          </button>
        }
      >
        Cet écran n'a pas pu être chargé. Vérifiez la connexion puis réessayez.
      </BandeauMessage>
    );
  }
}

export function ZoneEcran({ children }: { children: ReactNode }) {
  // A new try mounts a fresh guard and draws the screen again, fetching what failed anew.
  const [essai, setEssai] = useState(nouvelEssai);
  return (
    <EssaiEcran.Provider value={essai}>
      <GardeChargement key={essai} onReessayer={() => setEssai(nouvelEssai())}>
        <Suspense fallback={<AttenteEcran />}>{children}</Suspense>
      </GardeChargement>
    </EssaiEcran.Provider>
  );
}
