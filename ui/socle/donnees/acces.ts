// Plain accessors of the stores: no journal entry, no version bump.

import { cmp } from "dexie";
import { fusionnerStructure, type Structure } from "../registres/structure";
import { base, type Account, type Enregistrement, type LigneFormation } from "./schema";

export async function compterTable(table: string): Promise<number> {
  return base().module(table).count();
}

export async function lireLigne(table: string, id: string): Promise<Enregistrement | undefined> {
  return base().module(table).get(id);
}

/** Orders two keys as the database orders a store's rows (negative, zero or positive). */
export function comparerCles(a: unknown, b: unknown): number {
  return cmp(a, b);
}

/** The rows under these keys, in their order (undefined where there is none). */
export async function lireLignes(table: string, cles: readonly unknown[]): Promise<(Enregistrement | undefined)[]> {
  return base().module(table).bulkGet(cles as string[]);
}

/** All accounts, in storage order. */
export function listerComptes(): Promise<Account[]> {
  return base().comptes.toArray();
}

export function lireCompte(id: string): Promise<Account | undefined> {
  return base().comptes.get(id);
}

export async function ecrireCompte(compte: Account): Promise<void> {
  await base().comptes.put(compte);
}

export async function lireParametre(cle: string): Promise<unknown> {
  return (await base().parametres.get(cle))?.valeur;
}

export async function ecrireParametre(cle: string, valeur: unknown): Promise<void> {
  await base().parametres.put({ cle, valeur });
}

/** The organisation identity, merged over the defaults. */
export async function lireStructure(): Promise<Structure> {
  return fusionnerStructure(await lireParametre("structure"));
}

export async function ecrireStructure(structure: Structure): Promise<void> {
  await ecrireParametre("structure", structure);
}

export async function lireMeta(cle: string): Promise<unknown> {
  return (await base().meta.get(cle))?.valeur;
}

export async function ecrireMeta(cle: string, valeur: unknown): Promise<void> {
  await base().meta.put({ cle, valeur });
}

export function listerFormation(): Promise<LigneFormation[]> {
  return base().formation.toArray();
}

export function lireFormation(id: string): Promise<LigneFormation | undefined> {
  return base().formation.get(id);
}

export async function ecrireFormation(ligne: LigneFormation): Promise<void> {
  await base().formation.put(ligne);
}

export async function supprimerFormation(id: string): Promise<void> {
  await base().formation.delete(id);
}

/** Stores rows exactly as given (no version bump, no journal entry, markers untouched). */
export async function ecrireLignesTelles(table: string, lignes: readonly Enregistrement[]): Promise<void> {
  if (lignes.length > 0) await base().module(table).bulkPut([...lignes]);
}
