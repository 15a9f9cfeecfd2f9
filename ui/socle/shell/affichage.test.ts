import { beforeEach, describe, expect, it } from "vitest";
import {
  ajusterTitre,
  chargerReglages,
  chargerTheme,
  clavierOuvert,
  disposition,
  enregistrerReglages,
  enregistrerTheme,
  type EtatTitre,
} from "./affichage";

class MemoireStockage implements Storage {
  m = new Map<string, string>();
  get length() { return this.m.size; }
  clear() { this.m.clear(); }
  getItem(k: string) { return this.m.has(k) ? this.m.get(k)! : null; }
  key(i: number) { return [...this.m.keys()][i] ?? null; }
  removeItem(k: string) { this.m.delete(k); }
  setItem(k: string, v: string) { this.m.set(k, String(v)); }
}

let stock: MemoireStockage;
function installer(s: Storage | "jette") {
  Object.defineProperty(globalThis, "localStorage", {
    configurable: true,
    get() {
      if (s === "jette") throw new DOMException("refusé", "SecurityError");
      return s;
    },
  });
}
beforeEach(() => {
  stock = new MemoireStockage();
  installer(stock);
});

describe("theme", () => {
  it.each<[string, Record<string, string>, string | null, string]>([
    ["nothing stored", {}, "a1", "clair"],
    ["global dark", { "kalixo-theme": "sombre" }, "a1", "sombre"],
    ["account overrides global", { "kalixo-theme": "sombre", "kalixo-theme-a1": "clair" }, "a1", "clair"],
    ["other account's value ignored", { "kalixo-theme-a2": "sombre" }, "a1", "clair"],
    ["invalid account value falls back to global", { "kalixo-theme": "sombre", "kalixo-theme-a1": "noir" }, "a1", "sombre"],
    ["invalid global value", { "kalixo-theme": "SOMBRE" }, null, "clair"],
    ["no account reads global only", { "kalixo-theme-a1": "sombre" }, null, "clair"],
  ])("%s", (_n, valeurs, compte, attendu) => {
    for (const [k, v] of Object.entries(valeurs)) stock.setItem(k, v);
    expect(chargerTheme(compte)).toBe(attendu);
  });

  it("stores globally and per account, and survives a throwing storage", () => {
    enregistrerTheme("sombre", "a7");
    expect(stock.getItem("kalixo-theme")).toBe("sombre");
    expect(stock.getItem("kalixo-theme-a7")).toBe("sombre");
    installer("jette");
    expect(() => enregistrerTheme("clair", "a7")).not.toThrow();
    expect(chargerTheme("a7")).toBe("clair");
  });
});

describe("form display settings", () => {
  it.each<[string, Record<string, string>, boolean, [number, number]]>([
    ["defaults", {}, false, [44, 8]],
    ["phone defaults", {}, true, [40, 2]],
    ["clamped high", { "kalixo-form-affichage": '{"hauteurChampPx":90,"espacementLibellePx":30}' }, false, [56, 16]],
    ["clamped low", { "kalixo-form-affichage": '{"hauteurChampPx":12,"espacementLibellePx":-4}' }, false, [40, 2]],
    ["non-numeric takes default", { "kalixo-form-affichage": '{"hauteurChampPx":"grand","espacementLibellePx":null}' }, false, [44, 8]],
    ["numeric text accepted", { "kalixo-form-affichage": '{"hauteurChampPx":"50"}' }, false, [50, 8]],
    ["unreadable JSON", { "kalixo-form-affichage": "{oups" }, false, [44, 8]],
    ["account key wins", { "kalixo-form-affichage": '{"hauteurChampPx":48}', "kalixo-form-affichage-a1": '{"hauteurChampPx":52}' }, false, [52, 8]],
    ["phone uses its own key", { "kalixo-form-affichage": '{"hauteurChampPx":52}', "kalixo-form-affichage-android": '{"hauteurChampPx":46,"espacementLibellePx":4}' }, true, [46, 4]],
    ["phone ignores the desktop key", { "kalixo-form-affichage": '{"hauteurChampPx":52}' }, true, [40, 2]],
  ])("%s", (_n, valeurs, tel, [h, e]) => {
    for (const [k, v] of Object.entries(valeurs)) stock.setItem(k, v);
    expect(chargerReglages(tel, "a1")).toEqual({ hauteurChampPx: h, espacementLibellePx: e });
  });

  it("stores clamped values under the layout key and the account key", () => {
    const r = enregistrerReglages({ hauteurChampPx: 70, espacementLibellePx: 5 }, true, "a1");
    expect(r).toEqual({ hauteurChampPx: 56, espacementLibellePx: 5 });
    expect(JSON.parse(stock.getItem("kalixo-form-affichage-android-a1")!)).toEqual(r);
    expect(stock.getItem("kalixo-form-affichage")).toBeNull();
    installer("jette");
    expect(chargerReglages(false, "a1")).toEqual({ hauteurChampPx: 44, espacementLibellePx: 8 });
  });
});

describe("layout by viewport", () => {
  it.each<[number, number, boolean, string]>([
    [360, 740, false, "telephone"],
    [639, 900, false, "telephone"],
    [640, 900, false, "tablette"],
    [800, 1000, false, "tablette"],
    [1023, 700, false, "tablette"],
    [1024, 700, false, "bureau"],
    [800, 400, true, "telephone"],
    [920, 500, true, "telephone"],
    [921, 500, true, "tablette"],
    [800, 501, true, "tablette"],
    [800, 400, false, "tablette"],
  ])("%i x %i coarse=%s -> %s", (l, h, g, attendu) => {
    expect(disposition(l, h, g)).toBe(attendu);
  });
});

describe("ajusterTitre", () => {
  // Text width proportional to the size, narrowed by letter spacing over 20 characters.
  const mesure = (base: number) => (e: EtatTitre) => base * (e.taillePx / 16.5) + 20 * e.espacementEm * e.taillePx;

  it.each<[string, number, number, (e: EtatTitre) => boolean]>([
    ["fits already", 200, 150, (e) => e.taillePx === 16.5 && e.espacementEm === 0],
    ["box too small to bother", 39, 300, (e) => e.taillePx === 16.5 && e.espacementEm === 0],
    ["shrinks the size only", 150, 180, (e) => e.espacementEm === 0 && e.taillePx < 16.5 && e.taillePx >= 11.2],
    ["then tightens spacing", 100, 150, (e) => e.taillePx === 11.2 && e.espacementEm < 0 && e.espacementEm >= -0.04],
    ["never below the floors", 40, 400, (e) => e.taillePx === 10 && e.espacementEm === -0.04],
  ])("%s", (_n, boite, texte, ok) => {
    const e = ajusterTitre(boite, mesure(texte));
    expect(ok(e)).toBe(true);
    if (boite >= 40 && texte > boite) expect(mesure(texte)(e) - boite <= 0.5 || e.taillePx === 10).toBe(true);
  });

});

describe("clavierOuvert", () => {
  it.each<[number, number, number | null, { tagName: string; type?: string } | null, boolean]>([
    [390, 800, 800, { tagName: "INPUT", type: "text" }, true],
    [390, 800, 800, { tagName: "INPUT", type: "checkbox" }, false],
    [390, 800, 800, { tagName: "INPUT", type: "range" }, false],
    [390, 800, 800, { tagName: "INPUT", type: "file" }, false],
    [390, 800, 800, { tagName: "SELECT" }, true],
    [390, 800, 800, { tagName: "TEXTAREA" }, true],
    [390, 800, 800, { tagName: "BUTTON" }, false],
    [390, 800, 500, null, true],
    [390, 800, 700, null, false],
    [640, 800, 300, { tagName: "INPUT", type: "text" }, false],
  ])("%i wide, visual %s, focus %o -> %s", (l, h, v, f, attendu) => {
    expect(clavierOuvert(l, h, v, f)).toBe(attendu);
  });
});
