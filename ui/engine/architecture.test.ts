// The shape of the interface's imports: every source file lives in a room, no file imports one in
// a folder above its own, no import cycle, and rooms import only rooms of a lower layer.
// Read from the sources with a plain scan of the import and export-from specifiers.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, posix, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

/**
 * Rooms from the bottom up. A room imports only rooms of a lower layer; rooms of one layer do not
 * import each other. A new room gets its line here before its first file lands.
 */
const COUCHES: readonly (readonly string[])[] = [
  ["engine/commun"],
  ["engine/registres"],
  ["engine/donnees"],
  ["engine/formulaire", "engine/shell"],
  ["documents/modele", "access/qr", "access/sauvegarde", "access/synchro", "access/connexion"],
  ["documents/pdf", "documents/impression", "documents/composants", "documents/partage"],
  ["documents/apercu"],
  ["documents/espace"],
  // Growth pieces (home card, form hint) are drawn by the home screen and the workspace.
  ["engine/croissance"],
  // The vaccination calendar reads the growth pieces (records, dates) and feeds the home card.
  ["engine/calendrier"],
  [
    "engine/accueil",
    "engine/espace",
    "engine/journal",
    "access/client-wifi",
    "access/equipe",
    "documents/formation",
    "documents/parametres",
    "documents/aide",
  ],
  ["engine/app"],
  // The page entry and the browser tests sit above everything.
  ["assets", "e2e"],
];

/** Files outside the scanned folders that rooms may read (the product's name and version). */
const HORS_UI_PERMIS = ["../produit.json"];

const DOSSIERS = ["engine", "access", "documents", "assets", "e2e"];
const EXTENSIONS = [".ts", ".tsx"];

// ------------------------------------------------------------------ the scan

/** Relative specifiers of a source text: static imports, export-from and dynamic imports. */
export function specifiers(source: string): string[] {
  const sansCommentaires = source.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
  const motif = /(?:\bimport\s+(?:type\s+)?(?:[\w*{}\s,$]+?\s+from\s+)?|\bexport\s+(?:type\s+)?(?:\*(?:\s+as\s+\w+)?|\{[^}]*\})\s+from\s+|\bimport\s*\(\s*)["']([^"']+)["']/g;
  return [...sansCommentaires.matchAll(motif)].map((m) => m[1]).filter((s) => s.startsWith("."));
}

type Graphe = Map<string, string[]>;

/** Edges between the given files (posix paths relative to ui/); specifiers to other kinds of file are left out. */
export function graphe(sources: ReadonlyMap<string, string>): { graphe: Graphe; hors: string[] } {
  const g: Graphe = new Map();
  const hors: string[] = [];
  for (const [fichier, texte] of sources) {
    const cibles: string[] = [];
    for (const s of specifiers(texte)) {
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

/** The room of a file: its first two folders ("engine/espace"), or its first one outside engine/access/documents. */
export function piece(fichier: string): string {
  const parties = fichier.split("/");
  return ["engine", "access", "documents"].includes(parties[0]) && parties.length > 2 ? `${parties[0]}/${parties[1]}` : parties[0];
}

/** Files outside any declared room, and imports that go sideways or up the layer order. */
export function fautesDeCouches(g: Graphe, couches: readonly (readonly string[])[]): { sansPiece: string[]; fautes: string[] } {
  const rang = new Map<string, number>();
  couches.forEach((pieces, i) => pieces.forEach((p) => rang.set(p, i)));
  const sansPiece = [...g.keys()].filter((f) => !rang.has(piece(f)));
  const fautes: string[] = [];
  for (const [de, cibles] of g)
    for (const vers of cibles) {
      const pa = piece(de);
      const pb = piece(vers);
      if (pa === pb || !rang.has(pa) || !rang.has(pb)) continue;
      if (rang.get(pb)! >= rang.get(pa)!) fautes.push(`${de} -> ${vers} (${pa} may not import ${pb})`);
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
    expect(specifiers(texte)).toEqual(["./a", "../b", "./c", "./style.css", "./e", "./f", "./h", "./i", "./jk"]);
  });

  const arbre = (fichiers: Record<string, string>) => graphe(new Map(Object.entries(fichiers))).graphe;

  it.each<[string, Record<string, string>, string[][]]>([
    ["none", { "engine/a/x.ts": 'import "./y";', "engine/a/y.ts": "" }, []],
    ["two files", { "engine/a/x.ts": 'import "./y";', "engine/a/y.tsx": 'import type { X } from "./x";' }, [["engine/a/x.ts", "engine/a/y.tsx"]]],
    [
      "three rooms round",
      { "engine/a/x.ts": 'import "../b/y";', "engine/b/y.ts": 'export * from "../c/z";', "engine/c/z.ts": 'import("../a/x");' },
      [["engine/a/x.ts", "engine/b/y.ts", "engine/c/z.ts"]],
    ],
  ])("cycles: %s", (_n, fichiers, attendu) => {
    expect(cycles(arbre(fichiers))).toEqual(attendu);
  });

  it("reports an import from a folder above", () => {
    const g = arbre({ "engine/a/x.ts": 'import "../y"; import "./b/z";', "engine/y.ts": "", "engine/a/b/z.ts": 'import "../x";' });
    expect(versLeHaut(g)).toEqual(["engine/a/x.ts -> engine/y.ts", "engine/a/b/z.ts -> engine/a/x.ts"]);
  });

  it.each<[string, string, string, boolean]>([
    ["down a layer", "engine/espace/x.ts", "engine/commun/y.ts", true],
    ["same room", "engine/espace/x.ts", "engine/espace/y.ts", true],
    ["up a layer", "engine/commun/x.ts", "engine/espace/y.ts", false],
    ["sideways within a layer", "engine/espace/x.ts", "engine/journal/y.ts", false],
    ["a feature into the root", "access/equipe/x.ts", "engine/app/y.ts", false],
    ["the root into a feature", "engine/app/x.ts", "access/equipe/y.ts", true],
  ])("layers: %s", (_n, de, vers, permis) => {
    const g = arbre({ [de]: `import "${posix.relative(posix.dirname(de), vers).replace(/^(?!\.)/, "./")}";`, [vers]: "" });
    expect(fautesDeCouches(g, COUCHES).fautes).toHaveLength(permis ? 0 : 1);
  });

  it("names files outside any room", () => {
    const g = arbre({ "engine/perdu.ts": "", "access/nouveau/x.ts": "", "engine/commun/x.ts": "" });
    expect(fautesDeCouches(g, COUCHES).sansPiece).toEqual(["engine/perdu.ts", "access/nouveau/x.ts"]);
  });
});

// ------------------------------------------------------------------ the interface itself

const UI = join(dirname(fileURLToPath(import.meta.url)), "..");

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
    expect(g.get("engine/app/Application.tsx")).toContain("engine/shell/Cadre.tsx");
  });

  it("form no cycle", () => {
    expect(cycles(g)).toEqual([]);
  });

  it("never reach into a folder above the importer's", () => {
    expect(versLeHaut(g)).toEqual([]);
  });

  it("keep every file in a declared room and follow the layer order", () => {
    const { sansPiece, fautes } = fautesDeCouches(g, COUCHES);
    expect(sansPiece.filter((f) => !f.endsWith("architecture.test.ts"))).toEqual([]);
    expect(fautes).toEqual([]);
  });

  it("leave ui/ only for the product file", () => {
    const permis = HORS_UI_PERMIS.map((p) => posix.normalize(p));
    expect(hors.filter((h) => !permis.includes(h.split(" -> ")[1]))).toEqual([]);
  });
});
