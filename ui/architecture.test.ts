// The shape of the interface's imports: every source file lives in a declared folder, no file imports
// one in a folder above its own, no import cycle, and folders import only folders of a lower layer.
// Read from the sources with a plain scan of the import and export-from paths.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, posix, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

/**
 * The layers from the bottom up, one top folder each: the base (types, store, shell), the two
 * services (access and documents), the screens, the composition root, then the page entry and the
 * browser tests. A folder imports only folders of a lower line; the folders of one line do not
 * import each other.
 */
const COUCHES: readonly (readonly string[])[] = [["socle"], ["access", "documents"], ["ecrans"], ["app"], ["assets", "e2e"]];

/** Inside a top folder, its rooms from the bottom up, with the same rule between rooms. */
const PIECES: Readonly<Record<string, readonly (readonly string[])[]>> = {
  socle: [["commun"], ["registres"], ["donnees"], ["formulaire", "shell"]],
  access: [["qr", "sauvegarde", "synchro", "connexion"], ["client-wifi", "equipe"]],
  documents: [["modele"], ["pdf", "impression", "composants", "partage"], ["apercu"]],
  // The growth pieces (home card, form hint) are drawn by the home screen and the workspace; the
  // vaccination calendar reads them and feeds the home card.
  ecrans: [["croissance"], ["calendrier"], ["accueil", "espace", "journal", "equipe", "rejoindre", "connexion", "formation", "parametres", "aide"]],
};

/** Files outside the scanned folders that rooms may read (the product's name and version). */
const HORS_UI_PERMIS = ["../produit.json"];

const DOSSIERS = COUCHES.flat();
const EXTENSIONS = [".ts", ".tsx"];

// ------------------------------------------------------------------ the scan

/** The relative import paths of a source text: static imports, export-from and dynamic imports. */
export function cheminsImportes(source: string): string[] {
  const sansCommentaires = source.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
  const motif = /(?:\bimport\s+(?:type\s+)?(?:[\w*{}\s,$]+?\s+from\s+)?|\bexport\s+(?:type\s+)?(?:\*(?:\s+as\s+\w+)?|\{[^}]*\})\s+from\s+|\bimport\s*\(\s*)["']([^"']+)["']/g;
  return [...sansCommentaires.matchAll(motif)].map((m) => m[1]).filter((s) => s.startsWith("."));
}

type Graphe = Map<string, string[]>;

/** Edges between the given files (posix paths relative to ui/); paths to other kinds of file are left out. */
export function graphe(sources: ReadonlyMap<string, string>): { graphe: Graphe; hors: string[] } {
  const g: Graphe = new Map();
  const hors: string[] = [];
  for (const [fichier, texte] of sources) {
    const cibles: string[] = [];
    for (const s of cheminsImportes(texte)) {
      const base = posix.normalize(posix.join(posix.dirname(fichier), s));
      const trouve = [base, ...EXTENSIONS.map((e) => base + e), ...EXTENSIONS.map((e) => `${base}/index${e}`)].find((c) => sources.has(c));
      if (trouve) cibles.push(trouve);
      else if (base.startsWith("../")) hors.push(`${fichier} -> ${base}`);
    }
    g.set(fichier, cibles);
  }
  return { graphe: g, hors };
}

/** Each import cycle once, as the list of its files (Tarjan's strongly connected components). */
export function cycles(g: Graphe): string[][] {
  let compteur = 0;
  const index = new Map<string, number>();
  const bas = new Map<string, number>();
  const pile: string[] = [];
  const surPile = new Set<string>();
  const trouves: string[][] = [];
  const visiter = (v: string) => {
    index.set(v, compteur);
    bas.set(v, compteur++);
    pile.push(v);
    surPile.add(v);
    for (const w of g.get(v) ?? []) {
      if (!index.has(w)) {
        visiter(w);
        bas.set(v, Math.min(bas.get(v)!, bas.get(w)!));
      } else if (surPile.has(w)) bas.set(v, Math.min(bas.get(v)!, index.get(w)!));
    }
    if (bas.get(v) !== index.get(v)) return;
    const composante: string[] = [];
    let w: string;
    do {
      w = pile.pop()!;
      surPile.delete(w);
      composante.push(w);
    } while (w !== v);
    if (composante.length > 1 || (g.get(v) ?? []).includes(v)) trouves.push(composante.sort());
  };
  for (const v of g.keys()) if (!index.has(v)) visiter(v);
  return trouves;
}

/** Imports of a file that lies in a folder above the importer's own. */
export function versLeHaut(g: Graphe): string[] {
  const fautes: string[] = [];
  for (const [de, cibles] of g)
    for (const vers of cibles) {
      const a = posix.dirname(de);
      const b = posix.dirname(vers);
      if (a !== b && a.startsWith(`${b}/`)) fautes.push(`${de} -> ${vers}`);
    }
  return fautes;
}

/** The place of a file: its top folder, and its room there when the folder has rooms ("ecrans", "espace"). */
export function place(fichier: string): { dossier: string; piece?: string } {
  const [dossier, piece, ...reste] = fichier.split("/");
  return PIECES[dossier] && reste.length > 0 ? { dossier, piece } : { dossier };
}

const rangDans = (lignes: readonly (readonly string[])[], nom: string | undefined) => lignes.findIndex((l) => nom !== undefined && l.includes(nom));

/** Files outside any declared folder or room, and imports that go sideways or up the layer order. */
export function fautesDeCouches(g: Graphe): { sansPiece: string[]; fautes: string[] } {
  const declare = (f: string) => {
    const { dossier, piece } = place(f);
    if (rangDans(COUCHES, dossier) < 0) return false;
    return !PIECES[dossier] || rangDans(PIECES[dossier], piece) >= 0;
  };
  const sansPiece = [...g.keys()].filter((f) => !declare(f));
  const fautes: string[] = [];
  for (const [de, cibles] of g)
    for (const vers of cibles) {
      if (!declare(de) || !declare(vers)) continue;
      const a = place(de);
      const b = place(vers);
      const permis =
        a.dossier !== b.dossier
          ? rangDans(COUCHES, b.dossier) < rangDans(COUCHES, a.dossier)
          : a.piece === b.piece || rangDans(PIECES[a.dossier] ?? [], b.piece) < rangDans(PIECES[a.dossier] ?? [], a.piece);
      if (!permis) fautes.push(`${de} -> ${vers} (${[a.dossier, a.piece].filter(Boolean).join("/")} may not import ${[b.dossier, b.piece].filter(Boolean).join("/")})`);
    }
  return { sansPiece, fautes };
}

// ------------------------------------------------------------------ the checks on a small tree

describe("import scan", () => {
  it("finds every kind of relative specifier and ignores packages and comments", () => {
    const texte = [
      'import { a } from "./a";',
      'import type { B } from "../b";',
      "import c, { d } from './c';",
      'import "./style.css";',
      'export * from "./e";',
      'export { f, type G } from "./f";',
      "export type { H } from './h';",
      'const i = await import("./i");',
      'import { useState } from "react";',
      '// import { x } from "./commentaire";',
      '/* import { y } from "./bloc"; */',
      "import {",
      "  j,",
      "  k,",
      '} from "./jk";',
    ].join("\n");
    expect(cheminsImportes(texte)).toEqual(["./a", "../b", "./c", "./style.css", "./e", "./f", "./h", "./i", "./jk"]);
  });

  const arbre = (fichiers: Record<string, string>) => graphe(new Map(Object.entries(fichiers))).graphe;

  it.each<[string, Record<string, string>, string[][]]>([
    ["none", { "socle/a/x.ts": 'import "./y";', "socle/a/y.ts": "" }, []],
    ["two files", { "socle/a/x.ts": 'import "./y";', "socle/a/y.tsx": 'import type { X } from "./x";' }, [["socle/a/x.ts", "socle/a/y.tsx"]]],
    [
      "three rooms round",
      { "socle/a/x.ts": 'import "../b/y";', "socle/b/y.ts": 'export * from "../c/z";', "socle/c/z.ts": 'import("../a/x");' },
      [["socle/a/x.ts", "socle/b/y.ts", "socle/c/z.ts"]],
    ],
  ])("cycles: %s", (_n, fichiers, attendu) => {
    expect(cycles(arbre(fichiers))).toEqual(attendu);
  });

  it("reports an import from a folder above", () => {
    const g = arbre({ "socle/a/x.ts": 'import "../y"; import "./b/z";', "socle/y.ts": "", "socle/a/b/z.ts": 'import "../x";' });
    expect(versLeHaut(g)).toEqual(["socle/a/x.ts -> socle/y.ts", "socle/a/b/z.ts -> socle/a/x.ts"]);
  });

  it.each<[string, string, string, boolean]>([
    ["a screen into the base", "ecrans/espace/x.ts", "socle/commun/y.ts", true],
    ["same room", "ecrans/espace/x.ts", "ecrans/espace/y.ts", true],
    ["the base into a screen", "socle/commun/x.ts", "ecrans/espace/y.ts", false],
    ["the base into a service", "socle/donnees/x.ts", "access/equipe/y.ts", false],
    ["a service into a screen", "documents/pdf/x.ts", "ecrans/croissance/y.ts", false],
    ["sideways between services", "access/equipe/x.ts", "documents/partage/y.ts", false],
    ["down a room inside a folder", "ecrans/accueil/x.ts", "ecrans/croissance/y.ts", true],
    ["up a room inside a folder", "socle/commun/x.ts", "socle/donnees/y.ts", false],
    ["sideways between screens", "ecrans/espace/x.ts", "ecrans/journal/y.ts", false],
    ["a screen into the root", "ecrans/equipe/x.ts", "app/y.ts", false],
    ["the root into a screen", "app/x.ts", "ecrans/equipe/y.ts", true],
    ["the root into the base", "app/x.ts", "socle/shell/y.ts", true],
  ])("layers: %s", (_n, de, vers, permis) => {
    const g = arbre({ [de]: `import "${posix.relative(posix.dirname(de), vers).replace(/^(?!\.)/, "./")}";`, [vers]: "" });
    expect(fautesDeCouches(g).fautes).toHaveLength(permis ? 0 : 1);
  });

  it("names files outside any room", () => {
    const g = arbre({ "socle/perdu.ts": "", "access/nouveau/x.ts": "", "outils/x.ts": "", "socle/commun/x.ts": "", "app/x.ts": "" });
    expect(fautesDeCouches(g).sansPiece).toEqual(["socle/perdu.ts", "access/nouveau/x.ts", "outils/x.ts"]);
  });
});

// ------------------------------------------------------------------ the interface itself

const UI = dirname(fileURLToPath(import.meta.url));

function lireArbre(): Map<string, string> {
  const sources = new Map<string, string>();
  const parcourir = (dossier: string) => {
    for (const nom of readdirSync(dossier)) {
      const chemin = join(dossier, nom);
      if (statSync(chemin).isDirectory()) parcourir(chemin);
      else if (EXTENSIONS.some((e) => nom.endsWith(e))) sources.set(relative(UI, chemin).split("\\").join("/"), readFileSync(chemin, "utf8"));
    }
  };
  for (const d of DOSSIERS) parcourir(join(UI, d));
  return sources;
}

describe("the interface's imports", () => {
  const sources = lireArbre();
  const { graphe: g, hors } = graphe(sources);

  it("are read at all", () => {
    expect(g.size).toBeGreaterThan(50);
    expect(g.get("app/Application.tsx")).toContain("socle/shell/Cadre.tsx");
  });

  it("form no cycle", () => {
    expect(cycles(g)).toEqual([]);
  });

  it("never reach into a folder above the importer's", () => {
    expect(versLeHaut(g)).toEqual([]);
  });

  it("keep every file in a declared room and follow the layer order", () => {
    const { sansPiece, fautes } = fautesDeCouches(g);
    expect(sansPiece.filter((f) => !f.endsWith("architecture.test.ts"))).toEqual([]);
    expect(fautes).toEqual([]);
  });

  it("leave ui/ only for the product file", () => {
    const permis = HORS_UI_PERMIS.map((p) => posix.normalize(p));
    expect(hors.filter((h) => !permis.includes(h.split(" -> ")[1]))).toEqual([]);
  });
});
