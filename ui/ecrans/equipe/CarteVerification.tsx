// Team screen card "Vérifier un code d'invitation": a six-digit code checked by hand.
import { useState, type FormEvent } from "react";
import { filtrerPin } from "../../socle/commun/formats";

export function CarteVerification({ occupe, onVerifier }: { occupe: boolean; onVerifier: (code: string, accepte: () => void) => Promise<void> }) {
  const [code, setCode] = useState("");
  const verifier = (e: FormEvent) => {
    e.preventDefault();
    void onVerifier(code, () => setCode(""));
  };
  return (
    <section className="carte equipe-carte">
      <h2 className="equipe-titre">Vérifier un code d'invitation (15 minutes)</h2>
      <form className="equipe-verification" onSubmit={verifier} noValidate>
        <input
          aria-label="Code d'invitation à vérifier"
          inputMode="numeric"
          autoComplete="off"
          maxLength={6}
          placeholder="Code à 6 chiffres"
          value={code}
          onChange={(e) => setCode(filtrerPin(e.target.value))}
        />
        <button type="submit" className="bouton secondaire" disabled={occupe}>
          Valider l'invitation
        </button>
      </form>
    </section>
  );
}
