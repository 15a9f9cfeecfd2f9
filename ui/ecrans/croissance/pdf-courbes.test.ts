import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it, vi } from "vitest";
import { chargerPdfMake } from "../../documents/pdf/pdfmake-chargeur";
import type { DemandeEnregistrement } from "../../socle/commun/enregistrer-fichier";
import { EXEMPLES } from "../../socle/registres/exemples";
import { structureParDefaut } from "../../socle/registres/structure";
import { mesuresDuBebe } from "./mesures";
import { descriptionPdfCourbes, exporterPdfCourbes, lignesTableau, type Habillage } from "./pdf-courbes";
import type { ProfilBebe } from "./profil";
import { TABLES_OMS } from "./tables-oms";

const dossier = mkdtempSync(join(tmpdir(), "courbes-oms-"));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

const LEA: ProfilBebe = { prenom: "Léa", naissance: "12/05/2026", sexe: "F" };
const STRUCTURE = { ...structureParDefaut(), nomOrganisme: "Famille Ngoma", bebePrenom: "Léa", bebeNaissance: "12/05/2026", bebeSexe: "F" as const };
const EXEMPLES_CROISSANCE = EXEMPLES.module2.map((v, i) => ({ ...v, id: `ex-module2-${i + 1}`, est_formation: false }));

async function rendre(nom: string, description: ReturnType<typeof descriptionPdfCourbes>): Promise<string> {
  const pdfMake = await chargerPdfMake();
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(await pdfMake.createPdf(description).getBase64(), "base64"));
  return chemin;
}

const texte = (chemin: string, page?: number) =>
  execFileSync("pdftotext", [...(page ? ["-f", String(page), "-l", String(page)] : []), "-layout", chemin, "-"], { encoding: "utf8" });
const infos = (chemin: string) => execFileSync("pdfinfo", [chemin], { encoding: "utf8" });

describe("growth chart PDF", () => {
  it("writes one A4 landscape page with the three curves and the measurements table", async () => {
    const { points, horsPlage } = mesuresDuBebe(EXEMPLES_CROISSANCE, LEA, TABLES_OMS);
    const chemin = await rendre("exemples.pdf", descriptionPdfCourbes({ structure: STRUCTURE, profil: LEA, points, tables: TABLES_OMS, horsPlage, dateDocument: "13/12/2026" }));
    expect(infos(chemin)).toMatch(/Pages:\s+1\n/);
    expect(infos(chemin)).toMatch(/Page size:\s+841\.89 x 595\.28 pts \(A4\)/);
    const t = texte(chemin);
    for (const attendu of [
      "Famille Ngoma",
      "Date : 13/12/2026",
      "COURBES DE CROISSANCE OMS",
      "Léa · Fille · née le 12/05/2026 · 7 mois au 13/12/2026",
      "Poids pour l'âge (kg)",
      "Taille pour l'âge (cm)",
      "Tour de tête pour l'âge (cm)",
      "Âge (mois)",
      "P97",
      "P50",
      "P3",
      "Mesures et z-scores",
      "A4 Paysage · Page 1 sur 1",
    ]) {
      expect(t).toContain(attendu);
    }
    // One row per measurement: date, age, then value and z for weight, length and head.
    const lignes = lignesTableau(points);
    expect(lignes.map((l) => l.slice(0, 3))).toEqual([
      ["12/05/2026", "0,0", "3,3"],
      ["15/08/2026", "3,1", "6,1"],
      ["18/11/2026", "6,2", "7,8"],
    ]);
    expect(t).toMatch(new RegExp(lignes[1].map((c) => c.replace(/[()]/g, "\\$&")).join("\\s+")));
  }, 60_000);

  it("takes the band, header and footer from the builder it is given", async () => {
    const habillage: Habillage = {
      marges: [30, 30, 30, 40],
      entete: (c) => [{ text: `BANDEAU COMMUN ${c.titre} ${c.orientation}` }],
      piedDePage: () => (page, total) => ({ text: `Pied commun ${page}/${total}`, margin: [30, 10, 30, 0] }),
    };
    const { points } = mesuresDuBebe(EXEMPLES_CROISSANCE, LEA, TABLES_OMS);
    const t = texte(await rendre("habillage.pdf", descriptionPdfCourbes({ structure: STRUCTURE, profil: LEA, points, tables: TABLES_OMS }, habillage)));
    expect(t).toContain("BANDEAU COMMUN Courbes de croissance OMS landscape");
    expect(t).toContain("Pied commun 1/1");
    expect(t).not.toContain("A4 Paysage · Page");
  }, 60_000);

  it("continues a long table on the next pages with its header row, and notes the values it leaves out", async () => {
    const nombreuses = Array.from({ length: 70 }, (_, i) => ({
      id: `m${i}`,
      code_mesure: `CRO-${i}`,
      date_mesure: `${String((i % 28) + 1).padStart(2, "0")}/${String((i % 12) + 1).padStart(2, "0")}/2027`,
      poids_kg: 8 + (i % 10) / 10,
      taille_cm: 70 + (i % 7),
      perimetre_cranien_cm: 44,
      est_formation: false,
    }));
    const { points, horsPlage } = mesuresDuBebe([...nombreuses, { id: "x", date_mesure: "01/01/2026", poids_kg: 3 }], LEA, TABLES_OMS);
    expect(horsPlage).toBe(1);
    const chemin = await rendre("long.pdf", descriptionPdfCourbes({ structure: STRUCTURE, profil: LEA, points, tables: TABLES_OMS, horsPlage }));
    const pages = Number(/Pages:\s+(\d+)/.exec(infos(chemin))?.[1]);
    expect(pages).toBeGreaterThan(1);
    expect(texte(chemin, pages)).toMatch(/Date\s+Âge \(mois\)\s+Poids \(kg\)\s+z poids/);
    expect(texte(chemin, pages)).toContain(`A4 Paysage · Page ${pages} sur ${pages}`);
    expect(texte(chemin, 1)).toContain("1 valeur(s) hors de la période 0–24 mois non reportée(s).");
  }, 60_000);

  it("hands the file to the saver as courbes-oms-{ms}.pdf, and reports a rendering failure", async () => {
    const { points } = mesuresDuBebe(EXEMPLES_CROISSANCE, LEA, TABLES_OMS);
    const donnees = { structure: STRUCTURE, profil: LEA, points, tables: TABLES_OMS };
    const enregistrerFichier = vi.fn(async (d: DemandeEnregistrement) => ({ ok: true, message: `Fichier enregistré dans : C:\\Docs\\${d.nomFichier}` }));
    const r = await exporterPdfCourbes(donnees, { chargerPdfMake, enregistrerFichier });
    expect(r.ok).toBe(true);
    const demande = enregistrerFichier.mock.calls[0][0];
    expect(demande).toMatchObject({ typeMedia: "application/pdf", ouvrirApres: true });
    expect(demande.nomFichier).toMatch(/^courbes-oms-\d{13}\.pdf$/);
    expect(Buffer.from(demande.contenuBase64, "base64").subarray(0, 5).toString()).toBe("%PDF-");

    const echec = await exporterPdfCourbes(donnees, { chargerPdfMake: () => Promise.reject(new Error("police absente")), enregistrerFichier });
    expect(echec).toEqual({ ok: false, message: "Erreur export PDF : police absente" });
    expect(enregistrerFichier).toHaveBeenCalledTimes(1);
  }, 60_000);
});
