import { hotePresent } from "./hote";
import { ContexteDocuments, servicesDocuments } from "../documents/contexte";

// Root of the interface. For now an empty frame; the shell builds on it.
export function Application() {
  return (
    <ContexteDocuments.Provider value={servicesDocuments}>
      <div className="cadre" data-hote={hotePresent() ? "bureau" : "navigateur"}>
        <header className="cadre-entete">KALIXO Nidora Pro</header>
        <main className="cadre-contenu" />
      </div>
    </ContexteDocuments.Provider>
  );
}
