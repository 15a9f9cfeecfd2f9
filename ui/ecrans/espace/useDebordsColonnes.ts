// What the drawn cells of each column show beyond their box, as the engine lays them out: the
// column widths are measured on a canvas, and an engine that draws the table's font wider than
// it measures it would otherwise cut a key fact. Only grows, and starts again with the columns.
import { useLayoutEffect, useState, type RefObject } from "react";
import { DEBORD_MAX, PADDING_CELLULE, type GenreColonne } from "./largeurs-colonnes";

/** Per column, the px its drawn cells of the body `corps` spilled over, bounded by DEBORD_MAX. */
export function useDebordsColonnes(corps: RefObject<HTMLTableSectionElement | null>, genres: readonly GenreColonne[], moduleId: string): number[] {
  const [debords, setDebords] = useState<number[]>([]);
  useLayoutEffect(() => setDebords([]), [moduleId]);
  useLayoutEffect(() => {
    const tbody = corps.current;
    if (!tbody) return;
    const manque = genres.map(() => 0);
    for (const tr of tbody.querySelectorAll<HTMLTableRowElement>("tr[data-id]")) {
      genres.forEach((g, i) => {
        const td = tr.cells[i + 1];
        if (!td) return;
        let m = td.scrollWidth - td.clientWidth;
        if (g === "statut") {
          const badge = td.querySelector<HTMLElement>(".badge-statut");
          if (badge) m = Math.max(m, Math.ceil(badge.getBoundingClientRect().right - (td.getBoundingClientRect().right - PADDING_CELLULE)));
        } else if (g === "texte") {
          const t = td.querySelector<HTMLElement>(".cellule-texte");
          if (t) m = Math.max(m, t.scrollWidth - t.clientWidth);
        }
        if (m > manque[i]) manque[i] = m;
      });
    }
    // A header word wider than its column as drawn (headers wrap between words only).
    const entetes = tbody.parentElement?.querySelector("thead tr")?.children;
    genres.forEach((_g, i) => {
      const bouton = entetes?.[i + 1]?.querySelector<HTMLElement>(".entete-tri");
      if (bouton && bouton.scrollWidth - bouton.clientWidth > manque[i]) manque[i] = bouton.scrollWidth - bouton.clientWidth;
    });
    // Bounded: a column never takes more than DEBORD_MAX px this way.
    const ajouts = manque.map((m, i) => (m > 0.5 ? Math.min(Math.ceil(m), DEBORD_MAX - (debords[i] ?? 0)) : 0));
    if (ajouts.some((a) => a > 0)) setDebords((d) => ajouts.map((a, i) => (d[i] ?? 0) + Math.max(0, a)));
  });
  return debords;
}
