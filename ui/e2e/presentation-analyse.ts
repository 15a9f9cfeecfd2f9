// What the presentation checks read in a page, shared by the browser sweep and the real window's:
// every function that runs in the page keeps to itself (no import, no outer name), since it is
// sent to the page as its source.
import type { FieldDefinition, ModuleDefinition } from "../socle/registres/catalogue-types";

export type Genre = "code" | "date" | "montant" | "telephone" | "statut" | "texte";

/** What a field shows, for the checks: key facts must never be cut, long texts may wrap. */
function genre(champ: FieldDefinition | undefined, premier: boolean): Genre {
  if (premier) return "code";
  if (!champ) return "texte";
  if (champ.type === "date") return "date";
  if (champ.type === "statut") return "statut";
  if (["montant", "entier", "decimal", "calcule"].includes(champ.type)) return "montant";
  if (/telephone|tel_|_tel|portable|mobile/.test(champ.cle)) return "telephone";
  return "texte";
}

export function genresColonnes(m: ModuleDefinition): Genre[] {
  return m.colonnes.slice(0, 6).map((cle, i) => genre(m.champs.find((c) => c.cle === cle), i === 0));
}

export function genresChamps(m: ModuleDefinition): Record<string, Genre> {
  return Object.fromEntries(m.champs.map((c) => [c.cle, genre(c, c.cle === m.colonnes[0])]));
}

/**
 * Runs in the page: every problem of the screen shown, as readable lines. `colonnes` gives the kind
 * of each list column, `champs` the kind of each form field; `tableEntiere` asks for a list that
 * fits its frame without scrolling.
 */
export function analyserEcran({ colonnes, champs, tableEntiere }: { colonnes: string[]; champs: Record<string, string>; tableEntiere: boolean }): string[] {
  const problemes: string[] = [];
  const nom = (el: Element) => `${el.tagName.toLowerCase()}${el.id ? "#" + el.id : ""}.${[...el.classList].join(".")} «${(el.textContent ?? "").trim().slice(0, 40)}»`;
  const CLE = /\d{2}\/\d{2}\/\d{4}|\d[\d\s\u00a0\u202f]*(FCFA|F CFA|FC|€)|\+\d{3}|^[A-Z]{2,}-[A-Z0-9-]+/;
  const contexte = document.createElement("canvas").getContext("2d")!;

  // Colours: parse "rgb(a)" and composite backgrounds up the tree.
  const rgba = (c: string): [number, number, number, number] => {
    const m = /rgba?\(([^)]+)\)/.exec(c);
    if (!m) return [0, 0, 0, 0];
    const p = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  };
  const sur = (haut: number[], bas: number[]) => {
    const a = haut[3];
    return [0, 1, 2].map((i) => haut[i] * a + bas[i] * (1 - a)).concat(1);
  };
  const fond = (el: Element | null): number[] => {
    const couches: number[][] = [];
    for (let e = el; e; e = e.parentElement) {
      const c = rgba(getComputedStyle(e).backgroundColor);
      if (c[3] > 0) couches.push(c);
      if (c[3] >= 1) break;
    }
    let res = couches.length && couches[couches.length - 1][3] >= 1 ? couches.pop()! : rgba(getComputedStyle(document.body).backgroundColor);
    for (let i = couches.length - 1; i >= 0; i--) res = sur(couches[i], res);
    return res;
  };
  const luminance = (c: number[]) => {
    const [r, g, b] = c.slice(0, 3).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const rapport = (a: number[], b: number[]) => {
    const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (l1 + 0.05) / (l2 + 0.05);
  };
  const visible = (el: Element) => {
    const r = el.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return false;
    const s = getComputedStyle(el);
    return s.visibility !== "hidden" && s.display !== "none" && Number(s.opacity) > 0 && !el.closest("[aria-hidden='true'], .apercu-a4");
  };
  const inactif = (el: Element) => el.closest(":disabled, [aria-disabled='true']") !== null;
  const ecran = document.querySelector(".cadre") ?? document.body;

  // 1. Contrast of every text (its element's colour over its background), icon and control border.
  const vus = new Set<Element>();
  const marcheur = document.createTreeWalker(ecran, NodeFilter.SHOW_TEXT);
  for (let n = marcheur.nextNode(); n; n = marcheur.nextNode()) {
    const el = n.parentElement;
    if (!el || vus.has(el) || !(n.textContent ?? "").trim() || !visible(el) || inactif(el)) continue;
    if (el.closest("option, select")) continue;
    vus.add(el);
    const s = getComputedStyle(el);
    const arriere = fond(el);
    const texte = sur(rgba(s.color), arriere);
    const taille = parseFloat(s.fontSize);
    const grand = taille >= 24 || (taille >= 18.66 && Number(s.fontWeight) >= 700);
    const r = rapport(texte, arriere);
    if (r < (grand ? 3 : 4.5)) problemes.push(`contraste ${r.toFixed(2)} : ${nom(el)} (${s.color} sur rgb(${arriere.slice(0, 3).map(Math.round).join(",")}))`);
  }
  for (const el of ecran.querySelectorAll(".icone")) {
    if (!visible(el) || inactif(el)) continue;
    const r = rapport(sur(rgba(getComputedStyle(el).backgroundColor), fond(el.parentElement)), fond(el.parentElement));
    if (r < 3) problemes.push(`contraste d'icône ${r.toFixed(2)} : ${nom(el.parentElement!)}`);
  }
  for (const el of ecran.querySelectorAll("input:not([type='hidden']):not(.date-systeme), select, textarea")) {
    if (!visible(el) || inactif(el) || el.closest(".espace-recherche")) continue;
    const s = getComputedStyle(el);
    const arriere = fond(el.parentElement);
    const bord = sur(rgba(s.borderTopColor), arriere);
    const r = parseFloat(s.borderTopWidth) > 0 ? rapport(bord, arriere) : 0;
    const rInterieur = rapport(fond(el), arriere);
    if (r < 3 && rInterieur < 3) problemes.push(`bord de contrôle ${r.toFixed(2)} : ${nom(el)}`);
    if (el instanceof HTMLInputElement && el.type === "checkbox" && s.appearance !== "none" && document.documentElement.dataset.theme === "sombre" && s.colorScheme !== "dark")
      problemes.push(`case à cocher hors thème : ${nom(el)}`);
  }

  // 2. Key facts never cut: list cells and badges, form inputs and selects, any text with an ellipsis.
  const coupe = (el: Element) => el.scrollWidth > el.clientWidth + 1;
  for (const ligne of document.querySelectorAll("table.table-enregistrements tbody tr:not(.ligne-espace)")) {
    colonnes.forEach((g, i) => {
      if (g === "texte") return;
      const td = ligne.children[i + 1];
      if (!td) return;
      for (const el of [td, ...td.querySelectorAll("*")]) if (visible(el) && coupe(el)) problemes.push(`${g} coupé : ${nom(el)}`);
    });
  }
  for (const el of document.querySelectorAll<HTMLInputElement | HTMLSelectElement>("[id^='champ-']")) {
    const g = champs[el.id.slice("champ-".length)];
    if (!g || !visible(el)) continue;
    const s = getComputedStyle(el);
    let largeur = el.scrollWidth;
    let place = el.clientWidth;
    if (el instanceof HTMLSelectElement) {
      contexte.font = `${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
      largeur = contexte.measureText(el.selectedOptions[0]?.text ?? "").width;
      // The arrow of a select takes about 20 px at the end of the box.
      place = el.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight) - 20;
    } else if (g === "texte") continue;
    if (largeur > place + 1) problemes.push(`valeur coupée (${g}) : ${nom(el)} «${el.value}»`);
  }
  for (const el of ecran.querySelectorAll("*")) {
    if (el.children.length > 0 && !el.classList.contains("badge-statut")) continue;
    const t = (el.textContent ?? "").trim();
    if (!t || !CLE.test(t) || !visible(el)) continue;
    if (getComputedStyle(el).textOverflow === "ellipsis" && coupe(el)) problemes.push(`texte clé coupé : ${nom(el)}`);
  }

  // 3. Words of list cells, headers and badges never broken inside nor cut at the cell's edge: a
  //    column too narrow for its text wraps it between its words.
  const mot = document.createRange();
  for (const el of document.querySelectorAll("table.table-enregistrements :is(.cellule-texte, .entete-tri, .badge-statut)")) {
    if (!visible(el)) continue;
    const cellule = el.closest("td, th")!;
    const sc = getComputedStyle(cellule);
    const bord = cellule.getBoundingClientRect().right - parseFloat(sc.paddingRight) + 1;
    // Lines past a clamped text's last are hidden on purpose (its full value is in the tooltip).
    const fin = el.getBoundingClientRect().bottom + 1;
    const textes = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let n = textes.nextNode(); n; n = textes.nextNode()) {
      for (const m of (n.textContent ?? "").matchAll(/\S+/g)) {
        mot.setStart(n, m.index);
        mot.setEnd(n, m.index + m[0].length);
        const boites = [...mot.getClientRects()].filter((r) => r.width > 0 && r.top < fin);
        if (new Set(boites.map((r) => Math.round(r.top / 4))).size > 1) problemes.push(`mot coupé « ${m[0]} » : ${nom(cellule)}`);
        else if (boites.some((r) => r.right > bord)) problemes.push(`mot rogné « ${m[0]} » : ${nom(cellule)}`);
      }
    }
  }

  // 4. The code and the first date of every row show whole in the frame as it opens, before the
  //    pinned actions column.
  const cadre = document.querySelector<HTMLElement>(".table-cadre");
  if (cadre && cadre.scrollLeft === 0) {
    const indexDate = colonnes.indexOf("date");
    const contenu = document.createRange();
    for (const ligne of document.querySelectorAll("table.table-enregistrements tbody tr:not(.ligne-espace)")) {
      const actions = ligne.querySelector(".col-actions");
      if (!actions) continue;
      const limite = Math.min(actions.getBoundingClientRect().left, cadre.getBoundingClientRect().right);
      for (const i of indexDate >= 0 ? [0, indexDate] : [0]) {
        const td = ligne.children[i + 1];
        if (!td || !visible(td)) continue;
        // What the cell draws (its text and badges), not its box: a box may run on under the
        // pinned column while its centred text shows whole before it.
        contenu.selectNodeContents(td);
        const traces = [...contenu.getClientRects()].filter((r) => r.width > 0);
        if (traces.some((r) => r.right > limite + 0.5 || r.left < cadre.getBoundingClientRect().left - 0.5)) problemes.push(`${colonnes[i]} hors de vue à l'ouverture : ${nom(td)}`);
      }
    }
  }

  // 5. No cell ever under the pinned actions column: a list wider than its frame may scroll
  //    sideways, but each of its cells can be brought whole into view before that column. Each
  //    column in turn is scrolled to the frame's left edge (or as far as the table goes), and there
  //    its cells must end before "Actions". On a desktop the columns and the actions fit in the frame.
  if (cadre && tableEntiere && cadre.scrollWidth > cadre.clientWidth + 1) problemes.push(`la liste défile (${cadre.scrollWidth} > ${cadre.clientWidth} px)`);
  if (cadre) {
    const avant = cadre.scrollLeft;
    const lignes = [...document.querySelectorAll("table.table-enregistrements tr:not(.ligne-espace)")].filter((l) => l.querySelector(".col-actions"));
    const gauche = cadre.getBoundingClientRect().left + cadre.clientLeft;
    const modele = lignes[0];
    for (let i = 0; modele && i < modele.children.length; i++) {
      if (modele.children[i].classList.contains("col-actions")) continue;
      cadre.scrollLeft = 0;
      cadre.scrollLeft = modele.children[i].getBoundingClientRect().left - gauche;
      for (const ligne of lignes) {
        const actions = ligne.querySelector(".col-actions")!;
        const td = ligne.children[i];
        if (!td || td === actions) continue;
        const bord = actions.getBoundingClientRect().left;
        const r = td.getBoundingClientRect();
        if (r.right > bord + 0.5) problemes.push(`cellule sous « Actions » (${(r.right - bord).toFixed(0)} px, défilée à ${cadre.scrollLeft} px) : ${nom(td)}`);
      }
    }
    cadre.scrollLeft = cadre.scrollWidth;
    for (const actions of document.querySelectorAll("table.table-enregistrements .col-actions")) {
      const bord = actions.getBoundingClientRect();
      for (const b of actions.querySelectorAll("button")) {
        if (b.getBoundingClientRect().left < bord.left - 0.5) problemes.push(`bouton hors de la colonne « Actions » : ${nom(b)}`);
      }
    }
    cadre.scrollLeft = avant;
  }
  return problemes;
}

/**
 * Runs in the page: the contrast problems of one toggle or tab (`el`) in the state it is in, every
 * text at 4.5:1 and its icons at 3:1 over the toggle's own background, disabled ones included.
 */
export function contrasteBascule(el: Element, etat: string): string[] {
  const rgba = (c: string): [number, number, number, number] => {
    const m = /rgba?\(([^)]+)\)/.exec(c);
    if (!m) return [0, 0, 0, 0];
    const p = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  };
  const sur = (haut: number[], bas: number[]) => [0, 1, 2].map((i) => haut[i] * haut[3] + bas[i] * (1 - haut[3])).concat(1);
  // Opacity from `e` up to the toggle: what it draws is faded over what lies behind the toggle.
  const opacite = (e: Element) => {
    let o = 1;
    for (let x: Element | null = e; x && x !== el.parentElement; x = x.parentElement) o *= Number(getComputedStyle(x).opacity);
    return o;
  };
  const fond = (e: Element | null): number[] => {
    const couches: number[][] = [];
    for (let x = e; x; x = x.parentElement) {
      const c = rgba(getComputedStyle(x).backgroundColor);
      if (c[3] > 0) couches.push(c);
      if (c[3] >= 1) break;
    }
    let res = couches.length && couches[couches.length - 1][3] >= 1 ? couches.pop()! : rgba(getComputedStyle(document.body).backgroundColor);
    for (let i = couches.length - 1; i >= 0; i--) res = sur(couches[i], res);
    return res;
  };
  const luminance = (c: number[]) => {
    const [r, g, b] = c.slice(0, 3).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const rapport = (a: number[], b: number[]) => {
    const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (l1 + 0.05) / (l2 + 0.05);
  };
  const nom = `${el.getAttribute("aria-label") ?? (el.textContent ?? "").trim().slice(0, 30)}`;
  const problemes: string[] = [];
  const derriere = fond(el.parentElement);
  const vu = (couleur: number[], arriere: number[], o: number) => [sur([...couleur.slice(0, 3), o], derriere), sur([...arriere.slice(0, 3), o], derriere)];
  const vus = new Set<Element>();
  const textes = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let n = textes.nextNode(); n; n = textes.nextNode()) {
    const p = n.parentElement;
    if (!p || vus.has(p) || !(n.textContent ?? "").trim()) continue;
    vus.add(p);
    const arriere = fond(p);
    const [texte, fondVu] = vu(sur(rgba(getComputedStyle(p).color), arriere), arriere, opacite(p));
    const r = rapport(texte, fondVu);
    if (r < 4.5) problemes.push(`contraste ${r.toFixed(2)} (${etat}) : « ${nom} » (${getComputedStyle(p).color} sur rgb(${fondVu.slice(0, 3).map(Math.round).join(",")}))`);
  }
  for (const icone of el.querySelectorAll(".icone")) {
    const arriere = fond(icone.parentElement);
    const [trait, fondVu] = vu(sur(rgba(getComputedStyle(icone).backgroundColor), arriere), arriere, opacite(icone));
    const r = rapport(trait, fondVu);
    if (r < 3) problemes.push(`contraste d'icône ${r.toFixed(2)} (${etat}) : « ${nom} »`);
  }
  return problemes;
}
