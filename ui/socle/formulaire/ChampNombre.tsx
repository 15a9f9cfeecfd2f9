// Number entry: stores a number (or "") at every keystroke; grouped by thousands when not focused.
import { useLayoutEffect, useRef, useState, type InputHTMLAttributes } from "react";
import { afficherNombre, lireSaisieNombre, type TypeNombre } from "../commun/nombres";

interface Proprietes extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type"> {
  type: TypeNombre;
  valeur: unknown;
  onValeur: (valeur: number | "") => void;
}

export function ChampNombre({ type, valeur, onValeur, onFocus, onBlur, onPointerDown, ...reste }: Proprietes) {
  // While focused, the box keeps the text as typed ("10," on the way to "10,5").
  const [saisie, setSaisie] = useState<string | null>(null);
  const champ = useRef<HTMLInputElement>(null);
  // A focus that follows a press of the pointer places the caret there; any other focus (Tab)
  // selects the whole value once it shows as plain text, so that typing replaces it.
  const parPointeur = useRef(false);
  const aSelectionner = useRef(false);
  useLayoutEffect(() => {
    if (!aSelectionner.current) return;
    aSelectionner.current = false;
    if (champ.current && document.activeElement === champ.current) champ.current.select();
  }, [saisie]);
  return (
    <input
      {...reste}
      ref={champ}
      type="text"
      inputMode={type === "decimal" ? "decimal" : "numeric"}
      autoComplete="off"
      value={saisie ?? afficherNombre(valeur, type, false)}
      onPointerDown={(e) => {
        parPointeur.current = true;
        onPointerDown?.(e);
      }}
      onFocus={(e) => {
        aSelectionner.current = !parPointeur.current;
        parPointeur.current = false;
        setSaisie(afficherNombre(valeur, type, true));
        onFocus?.(e);
      }}
      onBlur={(e) => {
        parPointeur.current = false;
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
