// QR Code encoder (ISO/IEC 18004, Model 2) for join addresses: byte mode, error-correction level L,
// versions 1 to 8, mask pattern 0, drawn as an SVG image in a data URL. No library, no network.

export const PREFIXE_DATA_URL_SVG = "data:image/svg+xml;charset=utf-8,";

/** Bytes that version 8 at level L holds in byte mode; longer texts are cut to this many bytes. */
export const OCTETS_MAX = 192;

/** Format information of level L with mask 0, BCH-coded and masked (15 bits). */
export const FORMAT_L_MASQUE_0 = 0x77c4;

/** Version information words (18 bits, BCH-coded), for the versions that carry one. */
export const INFOS_VERSION: { readonly [version: number]: number } = { 7: 0x07c94, 8: 0x085bc };

/** Quiet zone around the symbol, in modules. */
export const ZONE_CALME = 4;

export const COULEUR_FOND = "#FFFFFF";
export const COULEUR_MODULE = "#111318";

export interface VersionQr {
  version: number;
  /** Modules per side. */
  taille: number;
  /** Data codewords of the whole symbol. */
  donnees: number;
  /** Error-correction codewords of each block. */
  ecParBloc: number;
  blocs: number;
  /** Row/column centres of the alignment patterns. */
  centres: readonly number[];
}

const v = (version: number, donnees: number, ecParBloc: number, blocs: number, centres: number[]): VersionQr => ({
  version,
  taille: 17 + 4 * version,
  donnees,
  ecParBloc,
  blocs,
  centres,
});

/** Level L: the standard's values. */
export const VERSIONS_QR: readonly VersionQr[] = [
  v(1, 19, 7, 1, []),
  v(2, 34, 10, 1, [6, 18]),
  v(3, 55, 15, 1, [6, 22]),
  v(4, 80, 20, 1, [6, 26]),
  v(5, 108, 26, 1, [6, 30]),
  v(6, 136, 18, 2, [6, 34]),
  v(7, 156, 20, 2, [6, 22, 38]),
  v(8, 194, 24, 2, [6, 24, 42]),
];

/** The smallest version whose data codewords hold the bytes plus mode and count (2 codewords); else version 8. */
export function choisirVersion(nombreOctets: number): VersionQr {
  return VERSIONS_QR.find((ver) => ver.donnees >= nombreOctets + 2) ?? VERSIONS_QR[VERSIONS_QR.length - 1];
}

// ---------------------------------------------------------------- data codewords

/** Mode 0100, 8-bit count, the bytes, terminator, byte boundary, then 0xEC / 0x11 pads. */
export function codewordsDonnees(octets: Uint8Array, ver: VersionQr): Uint8Array {
  const capacite = ver.donnees * 8;
  const bits: number[] = [];
  const ajouter = (valeur: number, longueur: number) => {
    for (let i = longueur - 1; i >= 0; i--) bits.push((valeur >>> i) & 1);
  };
  ajouter(0b0100, 4);
  ajouter(octets.length, 8);
  for (const o of octets) ajouter(o, 8);
  if (bits.length > capacite) throw new RangeError("Texte trop long pour la version choisie.");
  ajouter(0, Math.min(4, capacite - bits.length));
  ajouter(0, (8 - (bits.length % 8)) % 8);
  const sortie = new Uint8Array(ver.donnees);
  let n = 0;
  for (; n * 8 < bits.length; n++) {
    let o = 0;
    for (let i = 0; i < 8; i++) o = (o << 1) | bits[n * 8 + i];
    sortie[n] = o;
  }
  for (let pad = 0; n < ver.donnees; n++, pad++) sortie[n] = pad % 2 === 0 ? 0xec : 0x11;
  return sortie;
}

// ---------------------------------------------------------------- Reed–Solomon over GF(256), field polynomial 0x11D

const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 0x11d;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
}

export function multiplierGf(a: number, b: number): number {
  return a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]];
}

/** Coefficients (highest degree first, leading 1 left out) of ∏ (x − αⁱ) for i = 0 … n − 1. */
function generateur(n: number): Uint8Array {
  // g[0] is the coefficient of x^(n-1), …, g[n-1] the constant term.
  let g = new Uint8Array([1]);
  for (let i = 0; i < n; i++) {
    const suivant = new Uint8Array(g.length + 1);
    for (let j = 0; j < g.length; j++) {
      suivant[j] ^= g[j];
      suivant[j + 1] ^= multiplierGf(g[j], EXP[i]);
    }
    g = suivant;
  }
  return g.slice(1);
}

const generateurs = new Map<number, Uint8Array>();

/** The n error-correction codewords of a block: the remainder of block · xⁿ divided by the generator. */
export function codewordsCorrection(bloc: Uint8Array, n: number): Uint8Array {
  let g = generateurs.get(n);
  if (!g) {
    g = generateur(n);
    generateurs.set(n, g);
  }
  const reste = new Uint8Array(n);
  for (const o of bloc) {
    const facteur = o ^ reste[0];
    reste.copyWithin(0, 1);
    reste[n - 1] = 0;
    for (let j = 0; j < n; j++) reste[j] ^= multiplierGf(g[j], facteur);
  }
  return reste;
}

/** Data codewords then EC codewords, each taken column-wise across the blocks. */
export function sequenceFinale(donnees: Uint8Array, ver: VersionQr): Uint8Array {
  const longueur = ver.donnees / ver.blocs;
  const blocs: Uint8Array[] = [];
  const corrections: Uint8Array[] = [];
  for (let b = 0; b < ver.blocs; b++) {
    const bloc = donnees.subarray(b * longueur, (b + 1) * longueur);
    blocs.push(bloc);
    corrections.push(codewordsCorrection(bloc, ver.ecParBloc));
  }
  const sortie: number[] = [];
  for (let i = 0; i < longueur; i++) for (const bloc of blocs) sortie.push(bloc[i]);
  for (let i = 0; i < ver.ecParBloc; i++) for (const ec of corrections) sortie.push(ec[i]);
  return Uint8Array.from(sortie);
}

// ---------------------------------------------------------------- the symbol

export interface SymboleQr {
  version: number;
  taille: number;
  /** The bytes that the symbol carries (the text's UTF-8 bytes, cut to 192). */
  octets: Uint8Array;
  /** modules[row][column]: true for a dark module. */
  modules: boolean[][];
  /** fonction[row][column]: true for a function module (finder, timing, alignment, format, version). */
  fonction: boolean[][];
}

class Grille {
  readonly valeurs: boolean[][];
  readonly fonction: boolean[][];
  constructor(readonly taille: number) {
    this.valeurs = Array.from({ length: taille }, () => new Array<boolean>(taille).fill(false));
    this.fonction = Array.from({ length: taille }, () => new Array<boolean>(taille).fill(false));
  }
  poser(ligne: number, colonne: number, sombre: boolean): void {
    if (ligne < 0 || colonne < 0 || ligne >= this.taille || colonne >= this.taille) return;
    this.valeurs[ligne][colonne] = sombre;
    this.fonction[ligne][colonne] = true;
  }
}

/** Finder pattern centred on (ligne, colonne) with its light separator ring. */
function motifRecherche(g: Grille, ligne: number, colonne: number): void {
  for (let dl = -4; dl <= 4; dl++) {
    for (let dc = -4; dc <= 4; dc++) {
      const d = Math.max(Math.abs(dl), Math.abs(dc));
      g.poser(ligne + dl, colonne + dc, d !== 2 && d !== 4);
    }
  }
}

function motifAlignement(g: Grille, ligne: number, colonne: number): void {
  for (let dl = -2; dl <= 2; dl++) {
    for (let dc = -2; dc <= 2; dc++) g.poser(ligne + dl, colonne + dc, Math.max(Math.abs(dl), Math.abs(dc)) !== 1);
  }
}

/** Bits of the format word, least significant first, in both copies. */
function poserFormat(g: Grille, format: number): void {
  const t = g.taille;
  const bit = (i: number) => ((format >>> i) & 1) === 1;
  // Beside the top-left finder: column 8 then row 8, skipping the timing pattern.
  for (let i = 0; i <= 5; i++) g.poser(i, 8, bit(i));
  g.poser(7, 8, bit(6));
  g.poser(8, 8, bit(7));
  g.poser(8, 7, bit(8));
  for (let i = 9; i < 15; i++) g.poser(8, 14 - i, bit(i));
  // Second copy: row 8 under the top-right finder, column 8 beside the bottom-left finder.
  for (let i = 0; i < 8; i++) g.poser(8, t - 1 - i, bit(i));
  for (let i = 8; i < 15; i++) g.poser(t - 15 + i, 8, bit(i));
}

/** The two 6 × 3 version blocks: bit i at row ⌊i/3⌋, column size − 11 + (i mod 3), and mirrored. */
function poserVersion(g: Grille, info: number): void {
  for (let i = 0; i < 18; i++) {
    const sombre = ((info >>> i) & 1) === 1;
    const a = Math.floor(i / 3);
    const b = g.taille - 11 + (i % 3);
    g.poser(a, b, sombre);
    g.poser(b, a, sombre);
  }
}

function motifsFonction(ver: VersionQr): Grille {
  const t = ver.taille;
  const g = new Grille(t);
  motifRecherche(g, 3, 3);
  motifRecherche(g, 3, t - 4);
  motifRecherche(g, t - 4, 3);
  for (let i = 8; i < t - 8; i++) {
    g.poser(6, i, i % 2 === 0);
    g.poser(i, 6, i % 2 === 0);
  }
  const c = ver.centres;
  for (const ligne of c) {
    for (const colonne of c) {
      const surRecherche =
        (ligne === 6 && colonne === 6) || (ligne === 6 && colonne === c[c.length - 1]) || (ligne === c[c.length - 1] && colonne === 6);
      if (!surRecherche) motifAlignement(g, ligne, colonne);
    }
  }
  // Format areas are reserved now and written last; the dark module is part of them.
  poserFormat(g, 0);
  g.poser(t - 8, 8, true);
  const info = INFOS_VERSION[ver.version];
  if (info !== undefined) poserVersion(g, info);
  return g;
}

/** Data cells in placement order: two-column strips from the right edge, up then down, right cell first. */
export function ordreCellulesDonnees(fonction: readonly (readonly boolean[])[]): [number, number][] {
  const t = fonction.length;
  const ordre: [number, number][] = [];
  let montee = true;
  for (let droite = t - 1; droite >= 1; droite -= 2) {
    if (droite === 6) droite = 5;
    for (let k = 0; k < t; k++) {
      const ligne = montee ? t - 1 - k : k;
      for (const colonne of [droite, droite - 1]) {
        if (!fonction[ligne][colonne]) ordre.push([ligne, colonne]);
      }
    }
    montee = !montee;
  }
  return ordre;
}

/** UTF-8 bytes of the text, cut to the capacity of version 8. */
export function octetsTexte(texte: string): Uint8Array {
  const octets = new TextEncoder().encode(texte);
  return octets.length > OCTETS_MAX ? octets.slice(0, OCTETS_MAX) : octets;
}

/** The symbol of a text: version, modules and function-module flags. */
export function construireSymbole(texte: string): SymboleQr {
  const octets = octetsTexte(texte);
  const ver = choisirVersion(octets.length);
  const sequence = sequenceFinale(codewordsDonnees(octets, ver), ver);
  const g = motifsFonction(ver);
  const cellules = ordreCellulesDonnees(g.fonction);
  cellules.forEach(([ligne, colonne], i) => {
    // Cells past the last bit (remainder bits) hold 0 before masking.
    const bit = i < sequence.length * 8 ? (sequence[i >>> 3] >>> (7 - (i & 7))) & 1 : 0;
    const masque = (ligne + colonne) % 2 === 0;
    g.valeurs[ligne][colonne] = (bit === 1) !== masque;
  });
  poserFormat(g, FORMAT_L_MASQUE_0);
  return { version: ver.version, taille: ver.taille, octets, modules: g.valeurs, fonction: g.fonction };
}

// ---------------------------------------------------------------- drawing

/** The SVG document: white background, one path of unit squares offset by the quiet zone. */
export function svgSymbole(symbole: SymboleQr, taillePixels: number): string {
  const cote = symbole.taille + 2 * ZONE_CALME;
  let chemin = "";
  symbole.modules.forEach((ligne, r) => {
    ligne.forEach((sombre, c) => {
      if (sombre) chemin += `M${c + ZONE_CALME},${r + ZONE_CALME}h1v1h-1z`;
    });
  });
  const px = Number.isFinite(taillePixels) && taillePixels > 0 ? Math.round(taillePixels) : 220;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${px}" height="${px}" viewBox="0 0 ${cote} ${cote}">` +
    `<rect width="100%" height="100%" fill="${COULEUR_FOND}"/>` +
    `<path fill="${COULEUR_MODULE}" d="${chemin}"/>` +
    `</svg>`
  );
}

/** The QR code of a text as an SVG data URL. */
export function encoderQr(texte: string, taillePixels = 220): string {
  return PREFIXE_DATA_URL_SVG + encodeURIComponent(svgSymbole(construireSymbole(texte), taillePixels));
}
