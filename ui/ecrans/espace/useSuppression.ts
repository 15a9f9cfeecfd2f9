// Deleting records from the list's selection or from the sheet: the confirmation, then one grouped
// delete (or one change per record sent to the owner's server).
import { useState } from "react";
import { texteErreur } from "../../socle/commun/erreurs";
import { supprimerIds } from "./ecriture";
import { MESSAGES_REFUS, type NoyauEspace } from "./noyau";
import type { Liste } from "./useListe";

export interface Confirmation {
  ids: string[];
  libelle: string;
}

export interface Suppression {
  confirmation: Confirmation | null;
  demander(ids: string[], libelle: string): void;
  annuler(): void;
  confirmer(): Promise<void>;
}

export function useSuppression(n: NoyauEspace, l: Liste): Suppression {
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);

  const demander = (ids: string[], libelle: string) => {
    if (!n.permissions.peutSupprimer) {
      n.signaler(MESSAGES_REFUS.suppression);
      return;
    }
    setConfirmation({ ids, libelle });
  };

  const confirmer = async () => {
    const c = confirmation;
    if (!c || n.occupe.current) return;
    if (!n.permissions.peutSupprimer) {
      setConfirmation(null);
      n.signaler(MESSAGES_REFUS.suppression);
      return;
    }
    n.occupe.current = true;
    try {
      let r: { ok: boolean; message?: string };
      try {
        r = await supprimerIds(n.ctx.current, c.ids);
      } catch (e) {
        r = { ok: false, message: `Suppression impossible : ${texteErreur(e)}` };
      }
      setConfirmation(null);
      if (!r.ok) {
        n.signaler(r.message ?? "");
        await n.recharger();
        return;
      }
      l.retirerDeSelection(c.ids);
      if (l.vue === "fiche" && l.selectionne && c.ids.includes(String(l.selectionne.id))) l.revenirListe();
      await n.recharger();
      n.donneesModifiees();
      n.signaler(`${c.ids.length} élément(s) supprimé(s) définitivement.`);
    } finally {
      n.occupe.current = false;
    }
  };

  return { confirmation, demander, annuler: () => setConfirmation(null), confirmer };
}
