// Number entry: what each keystroke stores, and how a number field shows its value.

export type TypeNombre = "entier" | "decimal" | "montant";

export function estTypeNombre(type: string): type is TypeNombre {
  return type === "entier" || type === "decimal" || type === "montant";
}

/** The stored value of a number box's text: a finite number, or "". */
export function lireSaisieNombre(texte: string, type: TypeNombre): number | "" {
  let t = String(texte ?? "").replace(/[\s\u00a0\u202f]/g, "").replace(",", ".");
  t = type === "decimal" ? t.replace(/[^0-9.-]/g, "") : t.replace(/[^0-9-]/g, "");
  if (t === "" || t === "-" || t === "." || t === "-.") return "";
  const n = Number(t);
  return Number.isFinite(n) ? n : "";
}

function grouper(chiffres: string): string {
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, " ");
}

/** The text a number box shows; `focus` shows the plain value while typing. */
export function afficherNombre(valeur: unknown, type: TypeNombre, focus: boolean): string {
  if (valeur === "" || valeur === null || valeur === undefined) return "";
  if (focus) return String(valeur);
  const brut = String(valeur);
  const n = Number(brut.replace(/[\s\u00a0\u202f]/g, "").replace(",", "."));
  if (brut.trim() === "" || !Number.isFinite(n)) return brut;
  const signe = n < 0 ? "-" : "";
  const absolu = Math.abs(n);
  if (type === "decimal") {
    const [entiere, decimales] = (Math.round(absolu * 10000) / 10000).toFixed(4).split(".");
    const reste = decimales.replace(/0+$/, "");
    return `${signe}${grouper(entiere)}${reste ? `,${reste}` : ""}`;
  }
  return `${signe}${grouper(String(Math.trunc(absolu)))}`;
}
