// Team screen card "Comptes de l'équipe": every account with its invitation and revoke buttons, and
// the sync package export and import.
import { useRef, type ChangeEvent } from "react";
import type { Account } from "../../socle/donnees/db";
import { libelleRole } from "../../socle/registres/roles";

export interface ProprietesCarteComptes {
  comptes: readonly Account[];
  occupe: boolean;
  onInviter: (c: Account) => void;
  onBasculerCompte: (c: Account) => void;
  onExporter: () => void;
  onImporter: (fichier: File) => void;
}

export function CarteComptes({ comptes, occupe, onInviter, onBasculerCompte, onExporter, onImporter }: ProprietesCarteComptes) {
  const fichier = useRef<HTMLInputElement>(null);

  function choisir(e: ChangeEvent<HTMLInputElement>) {
    const choisi = e.target.files?.[0];
    e.target.value = "";
    if (choisi) onImporter(choisi);
  }

  return (
    <section className="carte equipe-carte">
      <h2 className="equipe-titre">Comptes de l'équipe</h2>
      <div className="tableau-defilant">
        <table className="tableau-journal equipe-table" aria-label="Comptes de l'équipe">
          <thead>
            <tr>
              <th scope="col">Identifiant</th>
              <th scope="col">Nom</th>
              <th scope="col">Rôle</th>
              <th scope="col">Premier accès</th>
              <th scope="col">Statut</th>
              <th scope="col">Actions</th>
            </tr>
          </thead>
          <tbody>
            {comptes.map((c) => {
              const maitre = c.role === "proprietaire";
              return (
                <tr key={c.id}>
                  <td data-libelle="Identifiant">{c.identifiant}</td>
                  <td data-libelle="Nom">{c.nom_complet}</td>
                  <td data-libelle="Rôle">{libelleRole(c.role)}</td>
                  <td data-libelle="Premier accès">{maitre ? "—" : c.premier_acces === true ? "À personnaliser" : "Personnalisé"}</td>
                  <td data-libelle="Statut">{c.actif === true ? "Actif" : "Révoqué"}</td>
                  <td className="equipe-actions">
                    {maitre ? (
                      "Maître"
                    ) : (
                      <>
                        {c.actif === true && (
                          <button type="button" className="bouton secondaire petit" disabled={occupe} onClick={() => onInviter(c)}>
                            Inviter (15 min)
                          </button>
                        )}
                        <button
                          type="button"
                          className={`bouton petit ${c.actif === true ? "destructif" : "secondaire"}`}
                          disabled={occupe}
                          onClick={() => onBasculerCompte(c)}
                        >
                          {c.actif === true ? "Révoquer" : "Réactiver"}
                        </button>
                      </>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <div className="equipe-boutons equipe-synchro">
        <button type="button" className="bouton secondaire" disabled={occupe} onClick={onExporter}>
          Exporter paquet sync (.json)
        </button>
        <button type="button" className="bouton secondaire" disabled={occupe} onClick={() => fichier.current?.click()}>
          Importer paquet sync (.json)
        </button>
        <input
          ref={fichier}
          type="file"
          accept="application/json"
          className="equipe-fichier"
          aria-label="Paquet de synchronisation à importer"
          onChange={choisir}
        />
      </div>
    </section>
  );
}
