// The module catalogue: five declarative module definitions, in menu order. Everything the
// engine shows or stores for a module (store, form, list, indicators, documents, examples)
// is built from these definitions; a module's fields live in its own file beside this one.

import type { ModuleDefinition } from "./catalogue-types";
import { moduleVaccinations } from "./module-vaccinations";
import { moduleCroissance } from "./module-croissance";
import { moduleAlimentation } from "./module-alimentation";
import { modulePediatrie } from "./module-pediatrie";
import { moduleBudget } from "./module-budget";

/** The five modules, in the order of every menu, of database creation, of backups and of example loading. */
export const CATALOGUE: readonly ModuleDefinition[] = [moduleVaccinations, moduleCroissance, moduleAlimentation, modulePediatrie, moduleBudget];

/** The module with that `id`; an unknown id gives the first module. */
export function moduleParId(id: unknown): ModuleDefinition {
  return CATALOGUE.find((m) => m.id === id) ?? CATALOGUE[0];
}

/** The module whose store is `table`, or undefined. */
export function moduleParTable(table: unknown): ModuleDefinition | undefined {
  return CATALOGUE.find((m) => m.table === table);
}

/** The short name of a module, its full name when it has none. */
export function nomCourtModule(module: ModuleDefinition): string {
  return module.nomCourt || module.nom;
}

/** Names of the five module stores, in catalogue order. */
export const TABLES_MODULES: readonly string[] = CATALOGUE.map((m) => m.table);
