// The settings screen over the shell's context, with the document orientation selectors and their
// memory (loaded on demand with the screen).
import { useState } from "react";
import type { ContexteEcran } from "../../socle/shell/ecran";
import { SelecteurOrientation } from "../../documents/composants/SelecteurOrientation";
import { choisirOrientation, lireMemoireOrientation, reinitialiserMemoireOrientation, type OrientationMemory } from "../../documents/modele/orientation";
import { EcranParametres, type EmplacementOrientation } from "./EcranParametres";

function SelecteurParametres({ emplacement, memoire, onChoisie }: { emplacement: EmplacementOrientation; memoire: OrientationMemory; onChoisie: (m: OrientationMemory) => void }) {
  const { type, titre } = emplacement;
  return (
    <div className="parametres-orientation" role="group" aria-label={titre}>
      <h3 className="parametres-orientation-titre">{titre}</h3>
      <SelecteurOrientation
        valeur={memoire[type]}
        typeDocument={type}
        onChange={(o) => {
          onChoisie(choisirOrientation(type, o));
          emplacement.onChoisie(o);
        }}
      />
    </div>
  );
}

export function ParametresBranche(c: ContexteEcran) {
  // Read each time the screen opens (the shell mounts it anew at every opening).
  const [memoire, setMemoire] = useState<OrientationMemory>(lireMemoireOrientation);
  return (
    <EcranParametres
      structure={c.structure}
      utilisateur={c.compte.identifiant}
      compteId={c.compte.id}
      telephone={c.telephone}
      onStructureChange={c.changerStructure}
      onParametresEnregistres={() => c.signalerDonneesModifiees?.()}
      onDonneesModifiees={() => void c.rafraichirCompteurs()}
      rendreSelecteurOrientation={(e) => <SelecteurParametres emplacement={e} memoire={memoire} onChoisie={setMemoire} />}
      onRetablirOrientations={() => setMemoire(reinitialiserMemoireOrientation())}
    />
  );
}
