// Team screen "Équipe & Wi-Fi local": the LAN server and its connected devices, collaborator
// creation with its invitation, the check of a code by hand, the accounts, and sync packages.
import { CarteCollaborateur } from "./CarteCollaborateur";
import { CarteComptes } from "./CarteComptes";
import { CarteServeur } from "./CarteServeur";
import { CarteVerification } from "./CarteVerification";
import { useEquipe, type ProprietesEcranEquipe } from "./useEquipe";
import "./equipe.css";

export type { ProprietesEcranEquipe };

export function EcranEquipe(p: ProprietesEcranEquipe) {
  const e = useEquipe(p);
  return (
    <div className="equipe">
      <CarteServeur
        etat={p.etatServeur}
        message={p.message}
        onFermerMessage={() => p.onMessage("")}
        occupe={e.occupe}
        onBasculer={() => void e.basculer()}
        onRevoquer={(s) => void e.revoquerSession(s)}
      />
      <CarteCollaborateur
        compte={p.compte}
        structure={p.structure}
        affichee={e.affichee}
        serveurActif={p.etatServeur.actif}
        hote={p.hote}
        occupe={e.occupe}
        onCreer={e.creer}
        onBasculer={() => void e.basculer()}
        onMessage={p.onMessage}
        qr={p.qr}
        copier={p.copier}
      />
      <CarteVerification occupe={e.occupe} onVerifier={e.verifier} />
      <CarteComptes
        comptes={e.comptes}
        occupe={e.occupe}
        onInviter={(c) => void e.inviter(c)}
        onBasculerCompte={(c) => void e.basculerCompte(c)}
        onExporter={() => void e.exporter()}
        onImporter={(f) => void e.importer(f)}
      />
    </div>
  );
}
