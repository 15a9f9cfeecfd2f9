// The reads a page makes before its first screen: whether it is a collaborator's page, then, on
// the owner's side, the accounts, the organisation settings, the team invitations, the LAN server's
// status and the record counts. None of those depends on another: they are all asked at once. The
// counts (every row of the module stores) are waited for only when the first screen shows them,
// i.e. when this tab's session is still open; the lock screen and the first-start wizard are drawn
// without them, and they follow.
// The desktop window starts them before the interface's first render (`lancerLecturesDemarrage`),
// so that the database works while the interface draws; the session takes them when it mounts
// (`prendreLecturesDemarrage`), or starts them itself when nothing was started.
import { detecterCollaborateur, type Detection } from "../access/client-wifi/detection";
import { normaliserEtatServeur, type EtatServeurWifi } from "../access/equipe/serveur";
import { hotePresent, invoke } from "../socle/commun/hote";
import { CLE_SESSION_UID, lireCle } from "../socle/commun/stockage";
import { compterModules } from "../socle/donnees/comptages";
import { lireMeta, lireStructure, listerComptes, type Account } from "../socle/donnees/db";
import type { Structure } from "../socle/registres/structure";

export type LecturesDemarrage =
  | { estSecondaire: true; detection: Detection }
  | {
      estSecondaire: false;
      comptes: Account[];
      structure: Structure;
      /** Meta "invitations_equipe" as stored. */
      invitations: unknown;
      /** Null without a host or when it did not answer: the status stays at rest. */
      etatServeur: EtatServeurWifi | null;
      /** Null when counting failed or was not waited for: the counts stay as they were. */
      compteurs: { [moduleId: string]: number } | null;
      /** The counts still being read when the first screen does not show them (null on failure). */
      compteursEnCours: Promise<{ [moduleId: string]: number } | null> | null;
    };

/** The account whose session this tab still holds open (active), if any. */
export function compteSessionOuverte(comptes: readonly Account[]): Account | undefined {
  const uid = lireCle("session", CLE_SESSION_UID);
  return comptes.find((c) => c.id === uid && c.actif === true);
}

export async function lireDemarrage(): Promise<LecturesDemarrage> {
  const detection = await detecterCollaborateur({
    hotePresent: hotePresent(),
    adresse: window.location.href,
    marqueurServeur: document.querySelector('meta[name="kalixo-wifi-host"]') !== null,
    charger: (chemin, init) => fetch(chemin, init),
  });
  if (detection.estSecondaire) return { estSecondaire: true, detection };
  const comptes = listerComptes().then((tous) => {
    performance.mark("kalixo:database-read");
    return tous;
  });
  const etatServeur = hotePresent()
    ? invoke("etat_serveur_wifi", {}).then(normaliserEtatServeur).catch(() => null)
    : Promise.resolve(null);
  const compteurs = compterModules().catch(() => null);
  const [tous, structure, invitations, etat] = await Promise.all([comptes, lireStructure(), lireMeta("invitations_equipe"), etatServeur]);
  const attendus = compteSessionOuverte(tous) !== undefined;
  const comptages = attendus ? await compteurs : null;
  performance.mark("kalixo:boot-done");
  return { estSecondaire: false, comptes: tous, structure, invitations, etatServeur: etat, compteurs: comptages, compteursEnCours: attendus ? null : compteurs };
}

let lancees: Promise<LecturesDemarrage> | null = null;
/** What the reads started ahead brought back, once they are over and until they are taken. */
let arrivees: LecturesDemarrage | null = null;

/** Starts the reads ahead of the interface (once; the next `prendreLecturesDemarrage` takes them). */
export function lancerLecturesDemarrage(): void {
  if (lancees) return;
  const lectures = lireDemarrage();
  lancees = lectures;
  // A failure is reported by the session that takes the reads, not as an unhandled rejection.
  lectures.then(
    (lues) => {
      if (lancees === lectures) arrivees = lues;
    },
    () => undefined,
  );
}

/**
 * The reads started ahead when they are already over, for a first render that draws the first
 * screen at once; null otherwise. Taking them is still `prendreLecturesDemarrage`'s.
 */
export function lecturesDemarrageArrivees(): LecturesDemarrage | null {
  return arrivees;
}

/** Settles once the reads started ahead are over (at once when none were started); never rejects. */
export function lecturesDemarrageFinies(): Promise<void> {
  if (!lancees) return Promise.resolve();
  return lancees.then(
    () => undefined,
    () => undefined,
  );
}

/** The reads started ahead, handed over once; fresh reads when none were started. */
export function prendreLecturesDemarrage(): Promise<LecturesDemarrage> {
  const prises = lancees ?? lireDemarrage();
  lancees = null;
  arrivees = null;
  return prises;
}
