// One WHO growth chart on screen: the drawing library is fetched on first use; the measurements are
// reached with the pointer, a finger or the arrow keys, and the chosen one is read out below.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import type { Indicateur, TableLms } from "./oms";
import { DESCRIPTIONS, formaterAgeMois, formaterValeur, formaterZ, type PointMesure } from "./mesures";
import { PALETTES, alignerDonnees, bornesValeurs, courbesPercentiles, type PaletteGraphique } from "./serie-graphique";
import type * as ModuleGraphique from "./graphique-uplot";

export type ChargeurGraphique = () => Promise<typeof ModuleGraphique>;

export const chargerGraphiqueUplot: ChargeurGraphique = () => import("./graphique-uplot");

export interface ProprietesGraphiqueCroissance {
  indicateur: Indicateur;
  table: TableLms;
  points: readonly PointMesure[];
  /** "Fille" or "Garçon", for the chart's name. */
  libelleSexe: string;
  chargerGraphique?: ChargeurGraphique;
  /** The measurement chosen (index in `points`), shared with the table. */
  selection: number | null;
  onSelection: (index: number | null) => void;
}

function themeCourant(): "clair" | "sombre" {
  return typeof document !== "undefined" && document.documentElement.dataset.theme === "sombre" ? "sombre" : "clair";
}

/** The app's theme, followed as it changes. */
function useTheme(): "clair" | "sombre" {
  const [theme, setTheme] = useState(themeCourant);
  useEffect(() => {
    if (typeof MutationObserver === "undefined") return;
    const o = new MutationObserver(() => setTheme(themeCourant()));
    o.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
    return () => o.disconnect();
  }, []);
  return theme;
}

/** Taller than wide on phones, a landscape frame elsewhere. */
function hauteurPour(largeur: number): number {
  return Math.round(Math.min(440, Math.max(260, largeur * (largeur < 480 ? 1.05 : 0.62))));
}

export function lecturePoint(indicateur: Indicateur, p: PointMesure): string {
  const d = DESCRIPTIONS[indicateur];
  return `${p.date} · ${formaterAgeMois(p.jours)} mois · ${formaterValeur(p.valeur)} ${d.unite} · z-score ${formaterZ(p.z)}`;
}

export function GraphiqueCroissance(p: ProprietesGraphiqueCroissance) {
  const { indicateur, table, points, selection, onSelection } = p;
  const d = DESCRIPTIONS[indicateur];
  const theme = useTheme();
  const palette: PaletteGraphique = PALETTES[theme];
  const zone = useRef<HTMLDivElement>(null);
  const cible = useRef<HTMLDivElement>(null);
  const graphique = useRef<ModuleGraphique.Graphique | null>(null);
  const [bibliotheque, setBibliotheque] = useState<typeof ModuleGraphique | null>(null);
  const [erreur, setErreur] = useState("");
  const [largeur, setLargeur] = useState(0);
  const selectionRef = useRef(selection);
  selectionRef.current = selection;
  const surSelection = useRef(onSelection);
  surSelection.current = onSelection;

  const charger = p.chargerGraphique ?? chargerGraphiqueUplot;
  useEffect(() => {
    let actif = true;
    charger()
      .then((m) => actif && setBibliotheque(m))
      .catch(() => actif && setErreur("Le graphique n'a pas pu être chargé ; le tableau ci-dessous reprend les mesures."));
    return () => {
      actif = false;
    };
  }, [charger]);

  // The frame's width, followed on resize.
  useEffect(() => {
    const el = zone.current;
    if (!el) return;
    const mesurer = () => setLargeur(Math.floor(el.clientWidth));
    mesurer();
    if (typeof ResizeObserver === "undefined") return;
    const o = new ResizeObserver(mesurer);
    o.observe(el);
    return () => o.disconnect();
  }, []);

  const donnees = useMemo(() => {
    const courbes = courbesPercentiles(table);
    return { alignees: alignerDonnees(table, points), bornes: bornesValeurs(courbes, points) };
  }, [table, points]);

  const pret = bibliotheque !== null && largeur > 0;
  useEffect(() => {
    if (!pret || !cible.current) return;
    let g: ModuleGraphique.Graphique;
    try {
      g = bibliotheque.creerGraphique(cible.current, {
        donnees: donnees.alignees,
        points,
        bornes: donnees.bornes,
        etiquetteY: `${d.bouton} (${d.unite})`,
        largeur,
        hauteur: hauteurPour(largeur),
        palette,
        onPointe: (i) => {
          if (i !== null) surSelection.current(i);
        },
      });
    } catch {
      setErreur("Le graphique n'a pas pu être dessiné ; le tableau ci-dessous reprend les mesures.");
      return;
    }
    graphique.current = g;
    g.marquer(selectionRef.current);
    return () => {
      g.detruire();
      graphique.current = null;
    };
    // The width is followed by `redimensionner` below, without drawing the chart anew.
  }, [pret, bibliotheque, donnees, palette, d]);

  useEffect(() => {
    if (largeur > 0) graphique.current?.redimensionner(largeur, hauteurPour(largeur));
  }, [largeur]);

  useEffect(() => {
    graphique.current?.marquer(selection);
  }, [selection]);

  const clavier = (e: KeyboardEvent<HTMLDivElement>) => {
    if (points.length === 0) return;
    const dernier = points.length - 1;
    let suivant: number | null = null;
    if (e.key === "ArrowRight" || e.key === "ArrowUp") suivant = selection === null ? 0 : Math.min(dernier, selection + 1);
    else if (e.key === "ArrowLeft" || e.key === "ArrowDown") suivant = selection === null ? dernier : Math.max(0, selection - 1);
    else if (e.key === "Home") suivant = 0;
    else if (e.key === "End") suivant = dernier;
    if (suivant === null) return;
    e.preventDefault();
    onSelection(suivant);
  };

  const choisi = selection !== null ? points[selection] : undefined;
  const idLecture = `croissance-lecture-${indicateur}`;
  return (
    <div className="croissance-graphique">
      <div
        ref={zone}
        className="croissance-zone"
        tabIndex={0}
        role="group"
        aria-roledescription="graphique"
        aria-label={`${d.titre} (${d.unite}), ${p.libelleSexe}, de 0 à 24 mois : percentiles OMS P3, P15, P50, P85, P97 et ${points.length} mesure(s). Flèches gauche et droite : parcourir les mesures.`}
        aria-describedby={idLecture}
        onKeyDown={clavier}
      >
        <div ref={cible} className="croissance-toile" style={{ minHeight: largeur > 0 ? hauteurPour(largeur) : 260 }} />
        {erreur && <p className="croissance-message erreur">{erreur}</p>}
      </div>
      <p id={idLecture} className="croissance-lecture" aria-live="polite">
        {choisi
          ? lecturePoint(indicateur, choisi)
          : points.length
            ? "Survolez ou touchez un point, ou parcourez les mesures avec les flèches du clavier."
            : `Aucune mesure de ${d.nom} entre la naissance et 24 mois.`}
      </p>
      <ul className="croissance-legende" aria-label="Légende">
        <li>
          <span className="croissance-pastille" style={{ background: palette.bandeEtroite, borderColor: palette.lignes[1] }} aria-hidden="true" />
          P15–P85
        </li>
        <li>
          <span className="croissance-pastille" style={{ background: palette.bandeLarge, borderColor: palette.lignes[0] }} aria-hidden="true" />
          P3–P97
        </li>
        <li>
          <span className="croissance-trait" style={{ background: palette.lignes[2] }} aria-hidden="true" />
          P50 (médiane)
        </li>
        <li>
          <span className="croissance-point" style={{ background: palette.mesure }} aria-hidden="true" />
          Mesures de bébé
        </li>
      </ul>
    </div>
  );
}
