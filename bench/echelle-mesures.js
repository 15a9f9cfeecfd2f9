// In-page steps of the scale benchmark. Every function here is self-contained (no closure, no
// import): a driver hands it to the page as text, e.g. Playwright's `page.evaluate(fn, arg)` or a
// WebDriver client's `executeAsyncScript(scriptAsynchrone(fn), arg)`, so that the same steps run in
// headless Chromium and in the desktop window. Each takes one plain argument and resolves to plain
// data; a timing is the time from the user's action (a click, a key) to the frame painted after
// the expected result is in the page.

/** Resolves once the interface shows its first screen (it has then opened its database). */
export async function attendreDemarrage({ delai = 60_000 } = {}) {
  const fin = performance.now() + delai;
  while (!document.querySelector("label, h1")) {
    if (performance.now() > fin) throw new Error("l'interface n'a pas démarré");
    await new Promise((ok) => setTimeout(ok, 50));
  }
  return true;
}

/**
 * Stores the seed chunk `{ base, tables: {table: rows}, journal: entries }` as it is, in one
 * transaction, then announces the written stores on the origin's write channel, as a page of the
 * application does (the application keeps whole stores in memory while nothing says otherwise).
 */
export async function semer({ base, tables, journal }) {
  const db = await new Promise((ok, ko) => {
    const r = indexedDB.open(base);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });
  try {
    const stores = [...Object.keys(tables), ...(journal.length ? ["journal"] : [])];
    await new Promise((ok, ko) => {
      const t = db.transaction(stores, "readwrite");
      for (const [table, lignes] of Object.entries(tables)) {
        const s = t.objectStore(table);
        for (const l of lignes) s.put(l);
      }
      if (journal.length) {
        const s = t.objectStore("journal");
        for (const e of journal) s.put(e);
      }
      t.oncomplete = () => ok();
      t.onerror = () => ko(t.error);
      t.onabort = () => ko(t.error);
    });
  } finally {
    db.close();
  }
  const canal = new BroadcastChannel(`${base}-ecritures`);
  for (const table of Object.keys(tables)) canal.postMessage(table);
  canal.close();
  return true;
}

/** The last stored journal entry (journal order) as `{ horodatage, hash_courant }`, or null. */
export async function dernierJournal({ base }) {
  const db = await new Promise((ok, ko) => {
    const r = indexedDB.open(base);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });
  try {
    return await new Promise((ok, ko) => {
      const r = db.transaction("journal").objectStore("journal").index("horodatage").openCursor(null, "prev");
      r.onsuccess = () => ok(r.result ? { horodatage: r.result.value.horodatage, hash_courant: r.result.value.hash_courant } : null);
      r.onerror = () => ko(r.error);
    });
  } finally {
    db.close();
  }
}

/**
 * First start: fills the wizard's two steps and waits for the home screen.
 * `{ identifiant, pin, structure }`.
 */
export async function assistant({ identifiant, pin, structure }) {
  const attendre = async (test, ms = 60_000) => {
    const fin = performance.now() + ms;
    for (;;) {
      const r = test();
      if (r) return r;
      if (performance.now() > fin) throw new Error("délai dépassé dans l'assistant");
      await new Promise((ok) => setTimeout(ok, 50));
    }
  };
  const champ = (libelle) => {
    const l = [...document.querySelectorAll("label")].find((x) => x.textContent.trim() === libelle);
    return l && (l.control ?? document.getElementById(l.htmlFor));
  };
  const remplir = (el, valeur) => {
    const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(el, valeur);
    el.dispatchEvent(new Event("input", { bubbles: true }));
    el.dispatchEvent(new Event("change", { bubbles: true }));
  };
  const bouton = (texte) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === texte && !b.disabled);
  remplir(await attendre(() => champ("Identifiant du Propriétaire *")), identifiant);
  remplir(champ("Code PIN personnel (6 chiffres) *"), pin);
  (await attendre(() => bouton("Configurer ma structure"))).click();
  remplir(await attendre(() => champ("Nom de votre structure")), structure);
  (await attendre(() => bouton("Créer le compte et démarrer"))).click();
  await attendre(() => [...document.querySelectorAll("h1")].some((h) => h.textContent === `Tableau de bord — ${structure}`));
  return true;
}

/**
 * Click on the side bar entry `entree` (its text or its tooltip) → `pret` holds → next frame painted.
 * `pret` is one of: { liste: "N éléments" } (module list with rows), { accueil: total } (home
 * counters and the coming-up card), { journal: true } (journal rows), { verification: true }
 * (click on `bouton` instead; the chain check's message). Resolves to `{ ms, texte }`.
 */
export async function mesurerClic({ entree, bouton, pret, delai = 60_000 }) {
  let cible;
  if (bouton) cible = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === bouton);
  else cible = [...document.querySelectorAll('nav[aria-label="Navigation principale"] button')].find((b) => b.textContent.trim() === entree || b.title === entree);
  if (!cible) throw new Error(`bouton introuvable : ${bouton ?? entree}`);
  const texte = (sel) => document.querySelector(sel)?.textContent?.trim() ?? "";
  const verifier = () => {
    if (pret.liste !== undefined) return texte(".espace-compte") === pret.liste && document.querySelector("table.table-enregistrements tbody tr[data-id]") ? pret.liste : null;
    if (pret.accueil !== undefined) {
      const carte = [...document.querySelectorAll(".accueil .indicateur")].find((c) => c.querySelector(".indicateur-libelle")?.textContent === "Total enregistrements");
      const total = carte?.querySelector(".indicateur-valeur")?.textContent;
      const badges = [...document.querySelectorAll(".acces-module .badge-compte")].map((b) => Number(b.textContent));
      const somme = badges.reduce((s, n) => s + n, 0);
      const aVenir = document.querySelector(".croissance-a-venir .a-venir-liste li");
      return total === String(pret.accueil) && somme === pret.accueil && aVenir ? total : null;
    }
    if (pret.journal !== undefined) {
      const table = document.querySelector("table.tableau-journal");
      return table && table.getAttribute("aria-busy") === "false" && table.querySelector("tbody tr") ? String(table.querySelectorAll("tbody tr").length) : null;
    }
    if (pret.verification !== undefined) {
      const m = /^Chaîne SHA-256 intacte \(\d+ entrées\)\.$|^Anomalie détectée/.exec(texte(".ecran-journal .bandeau-message span"));
      return m ? m[0] : null;
    }
    throw new Error("condition inconnue");
  };
  // A result still on screen from before (a message) must not count.
  if (pret.verification !== undefined) document.querySelector(".ecran-journal .bandeau-fermer")?.click();
  await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
  const t0 = performance.now();
  cible.click();
  const resultat = await new Promise((ok, ko) => {
    const tour = () => {
      const r = verifier();
      if (r) ok(r);
      else if (performance.now() - t0 > delai) ko(new Error(`délai dépassé après le clic sur ${bouton ?? entree}`));
      else requestAnimationFrame(tour);
    };
    tour();
  });
  await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
  return { ms: performance.now() - t0, texte: resultat };
}

/**
 * Types `texte` one character at a time in the module's search box, then erases the last one;
 * each key: input event → the count line reads the expected text → next frame painted.
 * `{ attendus }`: the count line after each key, then after the erasure. Resolves to the timings.
 */
export async function mesurerRecherche({ texte, attendus, delai = 10_000 }) {
  const boite = document.querySelector('input[type="search"]');
  if (!boite) throw new Error("boîte de recherche introuvable");
  const poser = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  boite.focus();
  const frappe = async (valeur, attendu) => {
    await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
    const t0 = performance.now();
    poser.call(boite, valeur);
    boite.dispatchEvent(new InputEvent("input", { bubbles: true, data: valeur.slice(-1), inputType: "insertText" }));
    await new Promise((ok, ko) => {
      const tour = () => {
        if (document.querySelector(".espace-compte")?.textContent?.trim() === attendu) ok();
        else if (performance.now() - t0 > delai) ko(new Error(`compte attendu « ${attendu} », lu « ${document.querySelector(".espace-compte")?.textContent} »`));
        else requestAnimationFrame(tour);
      };
      tour();
    });
    await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
    return performance.now() - t0;
  };
  const touches = [];
  for (let i = 1; i <= texte.length; i++) touches.push(await frappe(texte.slice(0, i), attendus[i - 1]));
  const effacement = await frappe(texte.slice(0, -1), attendus[texte.length - 2] ?? attendus[attendus.length - 1]);
  // back to an empty search, so that the next opening starts from the whole list
  poser.call(boite, "");
  boite.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "deleteContentBackward" }));
  return { touches, effacement };
}

/** The source of `fn` wrapped for WebDriver's executeAsyncScript: `fn(arguments[0])`, then the callback. */
export function scriptAsynchrone(fn) {
  return `const fini = arguments[arguments.length - 1];
(${fn.toString()})(arguments[0]).then((r) => fini({ ok: r }), (e) => fini({ erreur: String(e && e.stack || e) }));`;
}
