// The main menu, the "Plus" menu and the desktop side bar's collapsed state. An open menu closes
// with Escape and takes the back request's menu step.
import { useCallback, useEffect, useMemo, useState } from "react";
import { ETAPES_RETOUR, useRetour } from "../socle/commun/retour";

export interface Menus {
  menuOuvert: boolean;
  plusOuvert: boolean;
  barreRepliee: boolean;
  basculerMenu(): void;
  basculerPlus(): void;
  basculerBarre(): void;
  fermer(): void;
}

export function useMenus(): Menus {
  const [menuOuvert, setMenuOuvert] = useState(false);
  const [plusOuvert, setPlusOuvert] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const ouvert = menuOuvert || plusOuvert;

  const fermer = useCallback(() => {
    setMenuOuvert(false);
    setPlusOuvert(false);
  }, []);

  useEffect(() => {
    if (!ouvert) return;
    const surTouche = (e: KeyboardEvent) => {
      if (e.key === "Escape") fermer();
    };
    window.addEventListener("keydown", surTouche);
    return () => window.removeEventListener("keydown", surTouche);
  }, [ouvert, fermer]);

  useRetour(ETAPES_RETOUR.menus, ouvert, fermer);

  return useMemo(
    () => ({
      menuOuvert,
      plusOuvert,
      barreRepliee,
      basculerMenu: () => {
        setPlusOuvert(false);
        setMenuOuvert((o) => !o);
      },
      basculerPlus: () => {
        setMenuOuvert(false);
        setPlusOuvert((o) => !o);
      },
      basculerBarre: () => setBarreRepliee((r) => !r),
      fermer,
    }),
    [menuOuvert, plusOuvert, barreRepliee, fermer],
  );
}
