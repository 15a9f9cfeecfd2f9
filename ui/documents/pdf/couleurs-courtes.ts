// Shorter colour operands in the PDF content streams.
//
// The writer turns a colour such as "#111318" into three fractions of 255 and prints them in full
// ("0.06666666666666667 0.07450980392156863 0.09411764705882353 scn"). A statement sets a colour for
// every text line, rule and zebra fill (tens of thousands of times for 500 rows): printing those
// 17-digit fractions and compressing the longer streams is a large share of the rendering time,
// while black, the writer's default, prints as "0 0 0". Three decimals still give back the same 8-bit
// colour (the error is at most 0.13 of a step), so "#111318" becomes "0.067 0.075 0.094".
//
// The writer offers no option for this. Its PDF document class resolves every colour through one
// method, `_normalizeColor`, reached here from a rendered document's prototype (`getStream()` is a
// public call). The change is applied once, and only when that method exists and gives the expected
// fractions for a probe colour; otherwise the writer is left exactly as it is.

interface DocumentPdfKit {
  _normalizeColor?: (couleur: unknown) => unknown;
}

/** Six-digit hexadecimal colour to fractions rounded to three decimals, or null when not one. */
export function fractionsCourtes(couleur: string): [number, number, number] | null {
  if (!/^#[0-9a-fA-F]{6}$/.test(couleur)) return null;
  const n = parseInt(couleur.slice(1), 16);
  const arrondi = (octet: number) => Math.round((octet / 255) * 1000) / 1000;
  return [arrondi(n >> 16), arrondi((n >> 8) & 255), arrondi(n & 255)];
}

function proche(a: unknown, b: readonly number[]): boolean {
  return Array.isArray(a) && a.length === b.length && a.every((x, i) => typeof x === "number" && Math.abs(x - b[i]) < 1e-3);
}

/**
 * Installs the shorter colour operands on the prototype that owns `_normalizeColor` in `document`'s
 * chain. Returns true when installed (or already installed), false when the writer did not match.
 */
export function installerCouleursCourtes(document: object): boolean {
  let proto: object | null = Object.getPrototypeOf(document);
  while (proto && !Object.prototype.hasOwnProperty.call(proto, "_normalizeColor")) proto = Object.getPrototypeOf(proto);
  const cible = proto as (DocumentPdfKit & { __couleursCourtes?: true }) | null;
  if (!cible || typeof cible._normalizeColor !== "function") return false;
  if (cible.__couleursCourtes) return true;
  const origine = cible._normalizeColor;
  const sonde = fractionsCourtes("#1D3F91")!;
  if (!proche(origine.call(document, "#1D3F91"), sonde)) return false;
  const memoire = new Map<string, [number, number, number]>();
  cible._normalizeColor = function (this: unknown, couleur: unknown) {
    if (typeof couleur === "string" && couleur.length === 7) {
      let f = memoire.get(couleur);
      if (!f) {
        const calcule = fractionsCourtes(couleur);
        if (!calcule) return origine.call(this, couleur);
        f = calcule;
        memoire.set(couleur, f);
      }
      // a fresh array: the writer's callers own what they receive
      return [f[0], f[1], f[2]];
    }
    return origine.call(this, couleur);
  };
  Object.defineProperty(cible, "__couleursCourtes", { value: true });
  return true;
}
