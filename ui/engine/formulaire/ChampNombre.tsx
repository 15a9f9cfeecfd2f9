// Number entry: stores a number (or "") at every keystroke; grouped by thousands when not focused.
import { useState, type InputHTMLAttributes } from "react";
import { afficherNombre, lireSaisieNombre, type TypeNombre } from "../commun/nombres";

interface Proprietes extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type"> {
  type: TypeNombre;
  valeur: unknown;
  onValeur: (valeur: number | "") => void;
}

export function ChampNombre({ type, valeur, onValeur, onFocus, onBlur, ...reste }: Proprietes) {
  // While focused, the box keeps the text as typed ("10," on the way to "10,5").
  const [saisie, setSaisie] = useState<string | null>(null);
  return (
    <input
      {...reste}
      type="text"
      inputMode={type === "decimal" ? "decimal" : "numeric"}
      autoComplete="off"
      value={saisie ?? afficherNombre(valeur, type, false)}
      onFocus={(e) => {
        setSaisie(afficherNombre(valeur, type, true));
        onFocus?.(e);
      }}
      onBlur={(e) => {
        setSaisie(null);
        onBlur?.(e);
      }}
      onChange={(e) => {
        setSaisie(e.target.value);
        onValeur(lireSaisieNombre(e.target.value, type));
      }}
    />
  );
}
