// The one path by which the interface writes a file: the host command on the owner's PC, a
// browser download elsewhere. Answers a result object; never throws.

import { hotePresent, invoke } from "./hote";
import { APPLICATION } from "./constantes";
import { texteErreur } from "./erreurs";

export interface DemandeEnregistrement {
  nomFichier: string;
  typeMedia: string;
  contenuBase64: string;
  ouvrirApres: boolean;
}

export interface ResultatEnregistrement {
  ok: boolean;
  chemin?: string;
  message: string;
}

/** The application's folder name: accents removed, only letters, digits, space, "_" and "-". */
export function nomDossierApp(nom: string = APPLICATION.nom): string {
  const propre = nom
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^A-Za-z0-9 _-]/g, "")
    .trim();
  return propre || "KALIXO";
}

/**
 * The kinds of file the application writes: only these are opened after saving. The host keeps the
 * same rule on its side and decides; asking here only for what it would open keeps both in step.
 */
export const EXTENSIONS_OUVRABLES = [".pdf", ".csv", ".json", ".png", ".jpg"] as const;

export function fichierOuvrable(nomFichier: string): boolean {
  const nom = nomFichier.toLowerCase();
  return EXTENSIONS_OUVRABLES.some((e) => nom.length > e.length && nom.endsWith(e));
}

/** Base-64 of the UTF-8 bytes of a text. */
export function texteVersBase64(texte: string): string {
  return octetsVersBase64(new TextEncoder().encode(texte));
}

export function octetsVersBase64(octets: Uint8Array): string {
  let binaire = "";
  const bloc = 0x8000;
  for (let i = 0; i < octets.length; i += bloc) {
    binaire += String.fromCharCode(...octets.subarray(i, i + bloc));
  }
  return btoa(binaire);
}

function base64VersOctets(base64: string): Uint8Array<ArrayBuffer> {
  const binaire = atob(base64);
  const octets = new Uint8Array(new ArrayBuffer(binaire.length));
  for (let i = 0; i < binaire.length; i += 1) octets[i] = binaire.charCodeAt(i);
  return octets;
}


export async function enregistrerFichier(demande: DemandeEnregistrement): Promise<ResultatEnregistrement> {
  if (hotePresent()) {
    try {
      const chemin = await invoke("enregistrer_fichier_local", {
        dossierApp: nomDossierApp(),
        nomFichier: demande.nomFichier,
        contenuBase64: demande.contenuBase64,
        ouvrirApres: demande.ouvrirApres && fichierOuvrable(demande.nomFichier),
      });
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (e) {
      return { ok: false, message: `Échec d'enregistrement Windows : ${texteErreur(e)}` };
    }
  }
  try {
    const blob = new Blob([base64VersOctets(demande.contenuBase64)], { type: demande.typeMedia });
    const adresse = URL.createObjectURL(blob);
    const lien = document.createElement("a");
    lien.href = adresse;
    lien.download = demande.nomFichier;
    lien.style.display = "none";
    document.body.appendChild(lien);
    lien.click();
    lien.remove();
    setTimeout(() => URL.revokeObjectURL(adresse), 1500);
    return { ok: true, message: `Fichier « ${demande.nomFichier} » téléchargé.` };
  } catch (e) {
    return { ok: false, message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}
