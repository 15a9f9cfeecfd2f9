// A QR code drawn by the system's own encoder, with its caption.
import { useMemo } from "react";
import { encoderQr } from "./qr";
import "./qr.css";

export const LEGENDE_QR = "Scanner pour rejoindre";

export interface ProprietesCodeQr {
  /** The text to carry (a join address); beyond 192 UTF-8 bytes it is cut. */
  texte: string;
  /** Pixel size written in the SVG document. */
  taillePixels?: number;
  /** Displayed width and height, in CSS pixels. */
  tailleAffichee?: number;
}

export function CodeQr({ texte, taillePixels = 200, tailleAffichee = 176 }: ProprietesCodeQr) {
  const src = useMemo(() => encoderQr(texte, taillePixels), [texte, taillePixels]);
  return (
    <figure className="qr-code">
      <img src={src} width={tailleAffichee} height={tailleAffichee} alt={`Code QR : ${texte}`} />
      <figcaption>{LEGENDE_QR}</figcaption>
    </figure>
  );
}
