// @vitest-environment jsdom
import { cleanup, configure, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { structureParDefaut } from "../../socle/registres/structure";
import { IndicationCourbe, raisonIndication } from "./IndicationCourbe";
import { lmsAuJour, valeurAuZ } from "./oms";
import { TABLES_OMS } from "./tables-oms";

// The WHO tables and the chart come as chunks: give them time on a busy machine.
configure({ asyncUtilTimeout: 8000 });

afterEach(cleanup);

const LEA = { ...structureParDefaut(), bebePrenom: "Léa", bebeNaissance: "12/05/2026", bebeSexe: "F" as const };
// 95 days old on 15/08/2026.
const auZ = (cle: "poids" | "taille" | "perimetre", z: number) => Math.round(valeurAuZ(lmsAuJour(TABLES_OMS[cle].F, 95)!, z) * 1000) / 1000;

describe("status hint of the growth form", () => {
  it("shows nothing before a measurement is typed", () => {
    const { container } = render(<IndicationCourbe structure={LEA} valeurs={{ date_mesure: "15/08/2026", poids_kg: "", taille_cm: 0 }} />);
    expect(container.textContent).toBe("");
  });

  it("asks for the profile when it is not known", () => {
    render(<IndicationCourbe structure={structureParDefaut()} valeurs={{ date_mesure: "15/08/2026", poids_kg: 6.1 }} />);
    expect(screen.getByRole("status").textContent).toBe(
      "Renseignez la date de naissance et le sexe de bébé (écran Courbes OMS) pour obtenir les z-scores de cette mesure.",
    );
  });

  it("gives the z-scores and the suggested status, naming the deciding z, as an indication", async () => {
    const valeurs = { date_mesure: "15/08/2026", poids_kg: auZ("poids", -2.4), taille_cm: auZ("taille", 0.5), perimetre_cranien_cm: "", statut: "Excellente progression" };
    render(<IndicationCourbe structure={LEA} valeurs={valeurs} />);
    const statut = await screen.findByText(/Les courbes OMS suggèrent/);
    expect(screen.getByRole("status").textContent).toBe(
      "Poids : z \u22122,4 · Taille : z 0,5" +
        "Les courbes OMS suggèrent « À surveiller (poids) » (z-score poids de \u22122,4, sous \u22122)." +
        "Simple indication : le statut « Courbe OMS » reste celui que vous choisissez.",
    );
    expect(statut).toBeTruthy();
    expect(valeurs.statut).toBe("Excellente progression");
  });

  it("words each rule with its deciding z", () => {
    const z = (indicateur: "poids" | "taille" | "perimetre", v: number) => ({ indicateur, z: v });
    expect(raisonIndication({ statut: "Avis pédiatre conseillé", decisif: z("perimetre", 3.4), zScores: {} })).toBe("z-score tour de tête de 3,4, au-delà de +3");
    expect(raisonIndication({ statut: "Avis pédiatre conseillé", decisif: z("poids", -3.2), zScores: {} })).toBe("z-score poids de \u22123,2, au-delà de \u22123");
    expect(raisonIndication({ statut: "Avis pédiatre conseillé", decisif: z("taille", -2.3), zScores: {} })).toBe("z-score taille de \u22122,3, au-delà de \u22122");
    expect(raisonIndication({ statut: "Courbe normale OMS", decisif: z("taille", 1.2), zScores: {} })).toBe(
      "tous les z-scores sont entre \u22122 et +2 (le plus éloigné : taille, 1,2)",
    );
  });

  it("says when the measurement falls outside the charts", async () => {
    render(<IndicationCourbe structure={LEA} valeurs={{ date_mesure: "15/08/2029", poids_kg: 12 }} />);
    expect(await screen.findByText("Mesure hors de la période des courbes OMS (de la naissance à 24 mois) : pas d'indication.")).toBeTruthy();
  });
});
