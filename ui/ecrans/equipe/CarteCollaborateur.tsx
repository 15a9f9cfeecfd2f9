// Team screen card "Créer un collaborateur": the new collaborator's form, then the invitation on
// display with its link, message, QR code and the ways to hand them out.
import { useId, useState, type FormEvent, type ReactNode } from "react";
import { APPLICATION } from "../../socle/commun/constantes";
import { texteErreur } from "../../socle/commun/erreurs";
import type { Account } from "../../socle/donnees/db";
import { paysParCode, type Structure } from "../../socle/registres/structure";
import { ouvrirWhatsApp } from "../../documents/partage/whatsapp";
import { filtrerPin } from "../../socle/commun/formats";
import { CHOIX_ROLES, type FormulaireCollaborateur, type RoleCollaborateur } from "../../access/equipe/collaborateurs";
import { texteInvitation, type Invitation } from "../../access/equipe/invitations";

interface Formulaire extends FormulaireCollaborateur {
  nomWifi: string;
}

export interface ProprietesCarteCollaborateur {
  compte: Account;
  structure: Structure;
  /** The invitation on display, null before the first one. */
  affichee: Invitation | null;
  serveurActif: boolean;
  /** Whether the desktop host's bridge is present. */
  hote: boolean;
  occupe: boolean;
  onCreer: (f: FormulaireCollaborateur, cree: () => void) => Promise<void>;
  onBasculer: () => void;
  onMessage: (message: string) => void;
  qr?: (lien: string) => ReactNode;
  copier?: (texte: string) => Promise<void>;
}

const copierParDefaut = (texte: string) => navigator.clipboard.writeText(texte);

export function CarteCollaborateur({ compte, structure, affichee, serveurActif, hote, occupe, onCreer, onBasculer, onMessage, qr, copier: copieur }: ProprietesCarteCollaborateur) {
  const id = useId();
  const utilisateur = compte.identifiant || "proprietaire";
  const [form, setForm] = useState<Formulaire>(() => ({
    nomComplet: "",
    identifiant: "",
    motDePasse: "",
    pin: "",
    role: "operateur",
    telephone: `${paysParCode(structure.paysCode).indicatif} `,
    nomWifi: "Wi-Fi Équipe",
  }));

  const creer = (e: FormEvent) => {
    e.preventDefault();
    void onCreer(form, () => setForm((f) => ({ ...f, nomComplet: "", identifiant: "", motDePasse: "", pin: "" })));
  };

  const texte = affichee
    ? texteInvitation(affichee, { nomApplication: APPLICATION.nom, nomWifi: form.nomWifi, nomProprietaire: compte.nom_complet || utilisateur })
    : "";

  // A phone opens only the server's http address: on the owner's PC, nothing is handed out while
  // the server is off (the window's own address, kept as the link's fall-back, opens nowhere else).
  const partageable = affichee !== null && /^https?:\/\//i.test(affichee.lien_local) && (serveurActif || !hote);

  async function copier(contenu: string, reussite: string) {
    try {
      await (copieur ?? copierParDefaut)(contenu);
      onMessage(reussite);
    } catch (e) {
      onMessage(`Copie impossible dans le presse-papiers : ${texteErreur(e)}`);
    }
  }

  async function whatsapp() {
    if (!affichee) return;
    const r = await ouvrirWhatsApp(texte, affichee.telephone_whatsapp);
    onMessage(r.message);
  }

  const champ = <K extends keyof Formulaire>(cle: K, valeur: Formulaire[K]) => setForm((f) => ({ ...f, [cle]: valeur }));

  return (
    <section className="carte equipe-carte">
      <h2 className="equipe-titre">Créer un collaborateur &amp; générer son invitation (15 min)</h2>
      <form className="equipe-formulaire" onSubmit={creer} noValidate>
        <div className="champ">
          <label htmlFor={`${id}-nom`}>Nom complet *</label>
          <input id={`${id}-nom`} autoComplete="off" value={form.nomComplet} onChange={(e) => champ("nomComplet", e.target.value)} />
        </div>
        <div className="champ">
          <label htmlFor={`${id}-identifiant`}>Identifiant *</label>
          <input id={`${id}-identifiant`} autoComplete="off" autoCapitalize="none" value={form.identifiant} onChange={(e) => champ("identifiant", e.target.value)} />
        </div>
        <div className="champ">
          <label htmlFor={`${id}-mdp`}>Mot de passe *</label>
          <input
            id={`${id}-mdp`}
            type="password"
            autoComplete="new-password"
            placeholder="6 caractères min."
            value={form.motDePasse}
            onChange={(e) => champ("motDePasse", e.target.value)}
          />
        </div>
        <div className="champ">
          <label htmlFor={`${id}-pin`}>PIN (6 chiffres) *</label>
          <input
            id={`${id}-pin`}
            type="password"
            inputMode="numeric"
            autoComplete="off"
            value={form.pin}
            onChange={(e) => champ("pin", filtrerPin(e.target.value))}
          />
        </div>
        <div className="champ equipe-champ-large">
          <label htmlFor={`${id}-role`}>Rôle</label>
          <select id={`${id}-role`} value={form.role} onChange={(e) => champ("role", e.target.value as RoleCollaborateur)}>
            {CHOIX_ROLES.map((r) => (
              <option key={r.role} value={r.role}>
                {r.texte}
              </option>
            ))}
          </select>
        </div>
        <div className="champ">
          <label htmlFor={`${id}-tel`}>N° WhatsApp</label>
          <input id={`${id}-tel`} type="tel" autoComplete="off" value={form.telephone} onChange={(e) => champ("telephone", e.target.value)} />
        </div>
        <div className="champ">
          <label htmlFor={`${id}-wifi`}>Nom Wi-Fi</label>
          <input id={`${id}-wifi`} autoComplete="off" value={form.nomWifi} onChange={(e) => champ("nomWifi", e.target.value)} />
        </div>
        <div className="equipe-formulaire-actions">
          <button type="submit" className="bouton primaire" disabled={occupe}>
            Créer collaborateur &amp; invitation 15 min
          </button>
        </div>
      </form>

      {affichee && !serveurActif && (
        <div className="equipe-invitation-avis" role="note">
          <p>Le lien fonctionnera dès que le partage Wi-Fi sera activé.</p>
          <button type="button" className="bouton primaire" onClick={onBasculer} disabled={occupe}>
            Activer le partage Wi-Fi
          </button>
        </div>
      )}
      {affichee && (
        <div className="equipe-invitation" aria-label="Invitation en cours">
          <div className="equipe-invitation-texte">
            <p>
              Code d'invitation 15 minutes : <strong className="equipe-code mono">{affichee.code}</strong>
            </p>
            <p className="equipe-lien">
              Lien exact : <span className="mono">{affichee.lien_local}</span>
            </p>
            <pre className="equipe-message" aria-label="Message d'invitation">
              {texte}
            </pre>
            <div className="equipe-boutons">
              <button type="button" className="bouton secondaire" disabled={!partageable} onClick={() => void copier(affichee.lien_local, "Lien d'invitation exact copié dans le presse-papiers.")}>
                Copier le lien
              </button>
              <button type="button" className="bouton secondaire" disabled={!partageable} onClick={() => void copier(texte, "Message d'invitation copié dans le presse-papiers.")}>
                Copier l'invitation
              </button>
              <button type="button" className="bouton primaire" disabled={!partageable} onClick={() => void whatsapp()}>
                Envoyer sur WhatsApp
              </button>
            </div>
          </div>
          {/* The QR code brings its own caption. */}
          {qr && <div className="equipe-qr">{qr(affichee.lien_local)}</div>}
        </div>
      )}
    </section>
  );
}
