import type { CSSProperties } from "react";

/** A line icon of /icones/, drawn in the current text colour; decorative. */
export function Icone({ nom, taille }: { nom: string; taille?: number }) {
  const style = {
    "--icone": `url("/icones/${nom}.svg")`,
    ...(taille ? { width: taille, height: taille } : {}),
  } as CSSProperties;
  return <span className="icone" data-icone={nom} style={style} aria-hidden="true" />;
}
