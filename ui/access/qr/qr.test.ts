// @vitest-environment jsdom
import jsQR from "jsqr";
import { describe, expect, it } from "vitest";
import {
  FORMAT_L_MASQUE_0,
  INFOS_VERSION,
  PREFIXE_DATA_URL_SVG,
  VERSIONS_QR,
  construireSymbole,
  encoderQr,
  ordreCellulesDonnees,
} from "./qr";

/** UTF-8 bytes as a plain array (typed arrays of two realms never compare equal). */
const utf8 = (t: string) => Array.from(new TextEncoder().encode(t));

/** A text of exactly n UTF-8 bytes; accented texts mix 2- and 3-byte characters. */
function texteDeLongueur(n: number, accentue: boolean): string {
  const source = accentue ? "Bébé à l'éveil — crèche Noël ûçè " : "https://192.168.1.20:47820/rejoindre-equipe?code=";
  let texte = "";
  let octets = 0;
  for (let i = 0; octets < n; i++) {
    const c = source[i % source.length];
    const longueur = utf8(c).length;
    const ajout = octets + longueur <= n ? c : "x";
    texte += ajout;
    octets += utf8(ajout).length;
  }
  return texte;
}

interface SvgLu {
  largeur: string;
  hauteur: string;
  cote: number;
  fondRempli: string | null;
  couleurModules: string | null;
  /** Dark cells of the whole image, quiet zone included: [x, y]. */
  carres: [number, number][];
}

/** Reads the SVG back from the data URL with a real XML parser. */
function lireSvg(url: string): SvgLu {
  expect(url.startsWith(PREFIXE_DATA_URL_SVG)).toBe(true);
  const source = decodeURIComponent(url.slice(PREFIXE_DATA_URL_SVG.length));
  const doc = new DOMParser().parseFromString(source, "image/svg+xml");
  expect(doc.getElementsByTagName("parsererror")).toHaveLength(0);
  const svg = doc.documentElement;
  expect(svg.namespaceURI).toBe("http://www.w3.org/2000/svg");
  expect(svg.localName).toBe("svg");
  const vb = (svg.getAttribute("viewBox") ?? "").split(/\s+/).map(Number);
  expect(vb.slice(0, 2)).toEqual([0, 0]);
  expect(vb[2]).toBe(vb[3]);
  const [rect, chemin] = Array.from(svg.children);
  expect(rect.localName).toBe("rect");
  expect(rect.getAttribute("width")).toBe("100%");
  expect(rect.getAttribute("height")).toBe("100%");
  expect(chemin.localName).toBe("path");
  const d = chemin.getAttribute("d") ?? "";
  const carres: [number, number][] = [];
  const motif = /M(\d+),(\d+)h1v1h-1z/gy;
  let m: RegExpExecArray | null;
  let lu = 0;
  while ((m = motif.exec(d))) {
    carres.push([Number(m[1]), Number(m[2])]);
    lu = motif.lastIndex;
  }
  expect(lu).toBe(d.length);
  return {
    largeur: svg.getAttribute("width") ?? "",
    hauteur: svg.getAttribute("height") ?? "",
    cote: vb[2],
    fondRempli: rect.getAttribute("fill"),
    couleurModules: chemin.getAttribute("fill"),
    carres,
  };
}

/** RGBA pixels of the drawn image, `echelle` pixels per module, the SVG's own quiet zone included. */
function rasteriser(svg: SvgLu, echelle: number, retouche?: (x: number, y: number) => boolean | undefined) {
  const cote = svg.cote * echelle;
  const pixels = new Uint8ClampedArray(cote * cote * 4).fill(255);
  const sombre = new Set(svg.carres.map(([x, y]) => y * svg.cote + x));
  for (let y = 0; y < svg.cote; y++) {
    for (let x = 0; x < svg.cote; x++) {
      const noir = retouche?.(x, y) ?? sombre.has(y * svg.cote + x);
      if (!noir) continue;
      for (let py = y * echelle; py < (y + 1) * echelle; py++) {
        for (let px = x * echelle; px < (x + 1) * echelle; px++) {
          const i = (py * cote + px) * 4;
          pixels[i] = 0x11;
          pixels[i + 1] = 0x13;
          pixels[i + 2] = 0x18;
        }
      }
    }
  }
  return { pixels, cote };
}

function lireAvecJsQr(url: string, echelle = 4, retouche?: (x: number, y: number) => boolean | undefined) {
  const { pixels, cote } = rasteriser(lireSvg(url), echelle, retouche);
  return jsQR(pixels, cote, cote, { inversionAttempts: "dontInvert" });
}

describe("version choice and decoding by a standard reader", () => {
  const cas: [number, boolean, number][] = [
    [1, false, 1],
    [2, true, 1],
    [17, false, 1],
    [17, true, 1],
    [18, false, 2],
    [18, true, 2],
    [100, false, 5],
    [100, true, 5],
    [192, false, 8],
    [192, true, 8],
    [250, false, 8],
    [250, true, 8],
  ];
  it.each(cas)("%i bytes (accented: %s) → version %i, read back by jsQR", (n, accentue, version) => {
    const texte = texteDeLongueur(n, accentue);
    expect(utf8(texte).length).toBe(n);
    const symbole = construireSymbole(texte);
    expect(symbole.version).toBe(version);
    expect(symbole.taille).toBe(17 + 4 * version);
    expect(symbole.modules).toHaveLength(symbole.taille);

    const url = encoderQr(texte);
    const svg = lireSvg(url);
    expect(svg.cote).toBe(symbole.taille + 8);
    const lu = lireAvecJsQr(url);
    expect(lu).not.toBeNull();
    expect(lu!.version).toBe(version);
    const attendu = utf8(texte).slice(0, 192);
    expect(lu!.binaryData).toEqual(attendu);
    if (n <= 192) expect(lu!.data).toBe(texte);
  });

  it("a text over 192 bytes keeps exactly its first 192 bytes, even inside a character", () => {
    // 191 ASCII bytes then "é": the cut falls between the two bytes of "é".
    const texte = "a".repeat(191) + "é" + "z".repeat(40);
    const symbole = construireSymbole(texte);
    expect(Array.from(symbole.octets)).toEqual(utf8(texte).slice(0, 192));
    const lu = lireAvecJsQr(encoderQr(texte));
    expect(lu!.binaryData).toEqual(utf8(texte).slice(0, 192));
  });

  it("decodes at other scales, including the team screen's 200 px", () => {
    const texte = "http://192.168.1.20:47820/rejoindre-equipe";
    for (const echelle of [2, 3, 7]) expect(lireAvecJsQr(encoderQr(texte, 200), echelle)?.data).toBe(texte);
  });
});

describe("every version carries its codewords without a single error", () => {
  // Each block of a level-L symbol corrects up to ⌊ec/2⌋ wrong codewords. Spoiling that many in every
  // block leaves the reader no margin: it decodes only if everything else in the symbol is exact.
  it.each(VERSIONS_QR.map((v) => [v.version, v] as const))("version %i at full capacity", (_n, ver) => {
    const texte = texteDeLongueur(ver.donnees - 2, ver.version % 2 === 0);
    const symbole = construireSymbole(texte);
    expect(symbole.version).toBe(ver.version);
    expect(construireSymbole(texte + "x").version).toBe(Math.min(8, ver.version + 1));

    const cellules = ordreCellulesDonnees(symbole.fonction);
    const t = Math.floor(ver.ecParBloc / 2);
    const gates = new Set<number>();
    // In the interleaved sequence, codeword j·blocks + b is the j-th data codeword of block b.
    for (let k = 0; k < t * ver.blocs; k++) {
      for (let bit = 0; bit < 8; bit++) {
        const [ligne, colonne] = cellules[k * 8 + bit];
        gates.add(ligne * symbole.taille + colonne);
      }
    }
    const retouche = (x: number, y: number) => {
      const ligne = y - 4;
      const colonne = x - 4;
      if (ligne < 0 || colonne < 0 || ligne >= symbole.taille || colonne >= symbole.taille) return undefined;
      return gates.has(ligne * symbole.taille + colonne) ? !symbole.modules[ligne][colonne] : undefined;
    };
    const url = encoderQr(texte);
    expect(lireAvecJsQr(url, 4, retouche)?.data).toBe(texte);
    // One more spoiled codeword in the first block goes beyond what it can correct.
    const deTrop = new Set(gates);
    for (let bit = 0; bit < 8; bit++) {
      const [ligne, colonne] = cellules[t * ver.blocs * 8 + bit];
      deTrop.add(ligne * symbole.taille + colonne);
    }
    const retoucheDeTrop = (x: number, y: number) => {
      const ligne = y - 4;
      const colonne = x - 4;
      if (ligne < 0 || colonne < 0 || ligne >= symbole.taille || colonne >= symbole.taille) return undefined;
      return deTrop.has(ligne * symbole.taille + colonne) ? !symbole.modules[ligne][colonne] : undefined;
    };
    expect(lireAvecJsQr(url, 4, retoucheDeTrop)?.data).not.toBe(texte);
  });
});

/** Remainder of a BCH code word: value · x^(degree of g) mod g, over GF(2). */
function resteBch(valeur: number, g: number): number {
  const degre = 31 - Math.clz32(g);
  let r = valeur << degre;
  for (let i = 31 - Math.clz32(r); i >= degre; i--) if ((r >>> i) & 1) r ^= g << (i - degre);
  return r;
}

describe("fixed words and function patterns", () => {
  it("the fixed words are the BCH code words of level L / mask 0 and of versions 7 and 8", () => {
    const donneesFormat = 0b01000; // level L = 01, mask 000
    expect(((donneesFormat << 10) | resteBch(donneesFormat, 0x537)) ^ 0x5412).toBe(FORMAT_L_MASQUE_0);
    expect(FORMAT_L_MASQUE_0).toBe(30660);
    for (const version of [7, 8]) expect((version << 12) | resteBch(version, 0x1f25)).toBe(INFOS_VERSION[version]);
    expect([INFOS_VERSION[7], INFOS_VERSION[8]]).toEqual([31892, 34236]);
  });

  // Read most significant bit first along the paths drawn in the standard's figures.
  function formatHautGauche(m: boolean[][]): number {
    let bits = 0;
    for (let x = 0; x <= 8; x++) if (x !== 6) bits = (bits << 1) | (m[8][x] ? 1 : 0);
    for (let y = 7; y >= 0; y--) if (y !== 6) bits = (bits << 1) | (m[y][8] ? 1 : 0);
    return bits;
  }
  function formatSecondeCopie(m: boolean[][]): number {
    const t = m.length;
    let bits = 0;
    for (let y = t - 1; y >= t - 7; y--) bits = (bits << 1) | (m[y][8] ? 1 : 0);
    for (let x = t - 8; x < t; x++) bits = (bits << 1) | (m[8][x] ? 1 : 0);
    return bits;
  }
  function versionHautDroite(m: boolean[][]): number {
    const t = m.length;
    let bits = 0;
    for (let y = 5; y >= 0; y--) for (let x = t - 9; x >= t - 11; x--) bits = (bits << 1) | (m[y][x] ? 1 : 0);
    return bits;
  }
  function versionBasGauche(m: boolean[][]): number {
    const t = m.length;
    let bits = 0;
    for (let x = 5; x >= 0; x--) for (let y = t - 9; y >= t - 11; y--) bits = (bits << 1) | (m[y][x] ? 1 : 0);
    return bits;
  }

  it.each(VERSIONS_QR.map((v) => [v.version, v] as const))("version %i: format, version information, timing, dark module", (_n, ver) => {
    const s = construireSymbole(texteDeLongueur(ver.donnees - 2, false));
    const t = s.taille;
    expect(formatHautGauche(s.modules)).toBe(0x77c4);
    expect(formatSecondeCopie(s.modules)).toBe(0x77c4);
    expect(s.modules[t - 8][8]).toBe(true);
    for (let i = 8; i < t - 8; i++) {
      expect(s.modules[6][i]).toBe(i % 2 === 0);
      expect(s.modules[i][6]).toBe(i % 2 === 0);
    }
    if (ver.version >= 7) {
      expect(versionHautDroite(s.modules)).toBe(INFOS_VERSION[ver.version]);
      expect(versionBasGauche(s.modules)).toBe(INFOS_VERSION[ver.version]);
    } else {
      // Below version 7 those areas hold data.
      expect(s.fonction[0][t - 11]).toBe(false);
      expect(s.fonction[t - 11][0]).toBe(false);
    }
    // Alignment patterns: drawn at every pair of centres but the three on the finders.
    const c = ver.centres;
    for (const r of c) {
      for (const k of c) {
        const surRecherche = (r === 6 && k === 6) || (r === 6 && k === c[c.length - 1]) || (r === c[c.length - 1] && k === 6);
        if (surRecherche) continue;
        expect([s.modules[r][k], s.modules[r - 1][k], s.modules[r - 2][k], s.modules[r][k + 2]]).toEqual([true, false, true, true]);
      }
    }
    // Every module that is not a function module is a data cell, each counted once.
    const fonctions = s.fonction.flat().filter(Boolean).length;
    const cellules = ordreCellulesDonnees(s.fonction);
    expect(cellules).toHaveLength(t * t - fonctions);
    expect(new Set(cellules.map(([r, k]) => r * t + k)).size).toBe(t * t - fonctions);
    const codewords = ver.donnees + ver.ecParBloc * ver.blocs;
    expect(Math.floor(cellules.length / 8)).toBe(codewords);
    // Remainder cells after the last codeword hold 0, so they show the mask alone.
    for (const [r, k] of cellules.slice(codewords * 8)) expect(s.modules[r][k]).toBe((r + k) % 2 === 0);
  });
});

describe("drawing", () => {
  it("an SVG data URL of the requested size with a 4-module quiet zone, one square per dark module in row order", () => {
    const texte = "http://10.0.0.2:47820/rejoindre-equipe";
    const symbole = construireSymbole(texte);
    const defaut = lireSvg(encoderQr(texte));
    expect([defaut.largeur, defaut.hauteur]).toEqual(["220", "220"]);
    const svg = lireSvg(encoderQr(texte, 200));
    expect([svg.largeur, svg.hauteur]).toEqual(["200", "200"]);
    expect(svg.cote).toBe(symbole.taille + 8);
    expect(svg.fondRempli).toBe("#FFFFFF");
    expect(svg.couleurModules).toBe("#111318");
    const attendus: [number, number][] = [];
    symbole.modules.forEach((ligne, r) => ligne.forEach((sombre, k) => sombre && attendus.push([k + 4, r + 4])));
    expect(svg.carres).toEqual(attendus);
  });

  it("characters that matter in a URL or in XML survive the data URL", () => {
    const texte = `a&b<c>"d'#e%f é\n`;
    expect(lireAvecJsQr(encoderQr(texte))?.data).toBe(texte);
  });
});
