// Records shared by the page sides of the benchmarks: plausible follow-up lines for each module.
import { CATALOGUE } from "../ui/socle/registres/catalogue";
import { valeursParDefaut } from "../ui/socle/registres/catalogue-regles";
import { horodatageIso, nouvelUuid } from "../ui/socle/commun/formats";

/** The `n`-th benchmark line of module `moduleIndex`; `estFormation` marks it as practice data. */
export function ligneDeBanc(moduleIndex: number, n: number, estFormation = false) {
  const m = CATALOGUE[moduleIndex];
  const maintenant = horodatageIso();
  return {
    ...valeursParDefaut(m),
    quantite: (n % 7) + 1,
    prix_unitaire: 500 * ((n % 5) + 1),
    observations: `Note de suivi numéro ${n} : RAS, bébé en forme.`,
    id: nouvelUuid(),
    op_uuid: nouvelUuid(),
    version_enregistrement: 1,
    cree_le: maintenant,
    modifie_le: maintenant,
    est_formation: estFormation,
    est_exemple: false,
  };
}

/** Tables for a restore: `lignes` lines spread evenly over the modules (the remainder dropped). */
export function tablesDeBanc(lignes: number, estFormation: (n: number) => boolean = () => false): Record<string, unknown> {
  const parModule = Math.floor(lignes / CATALOGUE.length);
  const tables: Record<string, unknown> = {};
  CATALOGUE.forEach((m, k) => (tables[m.table] = Array.from({ length: parModule }, (_, n) => ligneDeBanc(k, n, estFormation(n)))));
  return tables;
}
