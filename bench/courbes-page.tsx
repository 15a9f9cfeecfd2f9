// Page side of the growth chart benchmark: mounts the "Courbes OMS" screen (or the home card) with
// generated measurements, in the app's style sheet, theme and layout.
import { createRoot, type Root } from "react-dom/client";
import "../ui/assets/styles.css";
import { CarteAVenir, LigneProfilBebe } from "../ui/ecrans/croissance/CarteAVenir";
import { IndicationCourbe } from "../ui/ecrans/croissance/IndicationCourbe";
import { EcranCourbesOms } from "../ui/ecrans/croissance/EcranCourbesOms";
import type { Valeurs } from "../ui/socle/registres/catalogue";
import { disposition } from "../ui/socle/shell/affichage";
import { structureParDefaut, type Structure } from "../ui/socle/registres/structure";

const STRUCTURE: Structure = { ...structureParDefaut(), nomOrganisme: "Famille Ngoma", bebePrenom: "Léa", bebeNaissance: "12/05/2025", bebeSexe: "F" };

function date(jours: number): string {
  const d = new Date(Date.UTC(2025, 4, 12) + jours * 86_400_000);
  return `${String(d.getUTCDate()).padStart(2, "0")}/${String(d.getUTCMonth() + 1).padStart(2, "0")}/${d.getUTCFullYear()}`;
}

/** n measurements spread from birth to 24 months, around a girl's medians with a slow wobble. */
function mesures(n: number): Valeurs[] {
  return Array.from({ length: n }, (_, i) => {
    const jours = Math.round((i * 730) / Math.max(1, n - 1));
    const m = jours / 30.4375;
    const ecart = 1 + 0.06 * Math.sin(i / 7);
    return {
      id: `m${i}`,
      code_mesure: `CRO-${String(i).padStart(4, "0")}`,
      date_mesure: date(jours),
      poids_kg: Math.round((3.2 + 8.3 * (1 - Math.exp(-m / 7.5))) * ecart * 100) / 100,
      taille_cm: Math.round((49 + 37 * (1 - Math.exp(-m / 10))) * (1 + 0.015 * Math.sin(i / 5)) * 10) / 10,
      perimetre_cranien_cm: Math.round((33.9 + 13.3 * (1 - Math.exp(-m / 5))) * (1 + 0.01 * Math.sin(i / 3)) * 10) / 10,
      est_formation: false,
    };
  });
}

let racine: Root | null = null;

function preparer(theme: "clair" | "sombre"): HTMLElement {
  const html = document.documentElement;
  html.dataset.theme = theme;
  html.dataset.disposition = disposition(window.innerWidth, window.innerHeight, false);
  racine?.unmount();
  document.body.innerHTML = '<main class="cadre-ecran" id="ecran"></main>';
  const el = document.getElementById("ecran")!;
  racine = createRoot(el);
  return el;
}

const prochaineImage = () => new Promise<void>((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));

/** Resolves at the first frame painted after `pret()` holds; gives the time since `t0`. */
function attendre(pret: () => boolean, t0: number): Promise<number> {
  return new Promise((ok) => {
    const verifier = () => {
      if (pret()) requestAnimationFrame(() => setTimeout(() => ok(performance.now() - t0), 0));
      else requestAnimationFrame(verifier);
    };
    verifier();
  });
}

/** Mounts the screen: times to the chart drawn and to every table row drawn. */
async function ouvrirCourbes(n: number, theme: "clair" | "sombre"): Promise<{ graphique: number; tableau: number }> {
  const el = preparer(theme);
  const donnees = mesures(n);
  const t0 = performance.now();
  racine!.render(<EcranCourbesOms structure={STRUCTURE} mesures={donnees} peutModifierProfil onEnregistrerProfil={async () => {}} />);
  const [graphique, tableau] = await Promise.all([
    attendre(() => el.querySelector(".croissance-toile canvas") !== null, t0),
    attendre(() => el.querySelectorAll(".croissance-tableau tbody tr").length === n, t0),
  ]);
  return { graphique, tableau };
}

/** Click on a curve button: times to the new chart drawn and to the table showing the new values. */
async function changerCourbe(nom: string, unite: string): Promise<{ graphique: number; tableau: number }> {
  const bouton = [...document.querySelectorAll<HTMLButtonElement>(".croissance-bascule button")].find((b) => b.textContent === nom)!;
  const ancienne = document.querySelector(".croissance-toile canvas");
  const t0 = performance.now();
  bouton.click();
  const [graphique, tableau] = await Promise.all([
    attendre(() => {
      const c = document.querySelector(".croissance-toile canvas");
      return c !== null && c !== ancienne;
    }, t0),
    attendre(() => document.querySelector(".croissance-tableau tbody tr:last-child td:nth-child(3)")?.textContent?.endsWith(unite) ?? false, t0),
  ]);
  return { graphique, tableau };
}

function ouvrirAccueil(theme: "clair" | "sombre"): void {
  preparer(theme);
  const vaccinations: Valeurs[] = [
    { id: "v1", code_vaccin: "VAC-2026-4821", date_injection: "20/10/2026", date_rappel: "01/12/2026", nom_vaccin: "Penta 2 + Polio 2 + PCV13 + Rota (10 sem.)" },
    { id: "v2", code_vaccin: "VAC-2026-5310", date_injection: "24/11/2026", date_rappel: "22/12/2026", nom_vaccin: "Penta 3 + Polio 3 + VPI (14 sem.)" },
  ];
  const visites: Valeurs[] = [
    { id: "r1", code_rdv: "RDV-NDR-002", date_rdv: "15/12/2026", statut: "Rendez-vous confirmé", type_consultation: "Consultation PMI / Vaccination", nom_praticien: "Centre PMI Poto-Poto" },
  ];
  racine!.render(
    <div className="accueil">
      <section className="accueil-tete carte">
        <h1 className="accueil-titre">Tableau de bord — Famille Ngoma</h1>
        <LigneProfilBebe structure={{ ...STRUCTURE, bebeNaissance: "12/05/2026" }} aujourdhui="13/12/2026" />
      </section>
      <CarteAVenir vaccinations={vaccinations} visites={visites} aujourdhui="13/12/2026" onOuvrir={() => {}} />
    </div>,
  );
}

/** The screen before the profile is set (profile form), and the hint of a growth form. */
function ouvrirProfilEtIndication(theme: "clair" | "sombre"): void {
  preparer(theme);
  const sansProfil = { ...STRUCTURE, bebePrenom: undefined, bebeNaissance: undefined, bebeSexe: undefined };
  racine!.render(
    <>
      <EcranCourbesOms structure={sansProfil} mesures={[]} peutModifierProfil onEnregistrerProfil={async () => {}} />
      <section className="carte" style={{ marginTop: 16 }}>
        <IndicationCourbe structure={STRUCTURE} valeurs={{ date_mesure: "12/10/2025", poids_kg: 5.1, taille_cm: 63, perimetre_cranien_cm: 41 }} />
      </section>
    </>,
  );
}

Object.assign(globalThis, { ouvrirCourbes, changerCourbe, ouvrirAccueil, ouvrirProfilEtIndication, benchPret: true });
