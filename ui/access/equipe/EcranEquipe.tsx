// Team screen "Équipe & Wi-Fi local": the LAN server and its connected devices, collaborator
// creation with its invitation, the check of a code by hand, the accounts, and sync packages.
import { useEffect, useId, useRef, useState, type ChangeEvent, type FormEvent, type ReactNode } from "react";
import { listerComptes } from "../../engine/donnees/db";
import { maintenantMs } from "../../engine/commun/formats";
import { lireTexteBorne } from "../../engine/commun/fichier-importe";
import { libelleRole } from "../../engine/registres/roles";
import { APPLICATION } from "../../engine/commun/constantes";
import { paysParCode, type Structure } from "../../engine/registres/structure";
import type { Account } from "../../engine/donnees/db";
import type { Conflit } from "../synchro/fusion";
import { MESSAGE_PAQUET_INVALIDE, exporterPaquet, importerPaquet } from "../synchro/paquet";
import {
  CHOIX_ROLES,
  basculerCollaborateur,
  creerCollaborateur,
  inviterCollaborateur,
  validerInvitation,
  type RoleCollaborateur,
} from "./collaborateurs";
import type { CycleEchange } from "./cycle-echange";
import { lienLocal, texteInvitation, type Invitation } from "./invitations";
import { basculerServeur, revoquerAppareil, type EtatServeurWifi, type InvokeHote, type SessionWifi } from "./serveur";
import { ouvrirWhatsApp } from "../../documents/partage/whatsapp";
import "./equipe.css";
import { BandeauMessage } from "../../engine/commun/BandeauMessage";

export interface ProprietesEcranEquipe {
  /** The signed-in account (journal user, and who to ask for a new invitation). */
  compte: Account;
  structure: Structure;
  etatServeur: EtatServeurWifi;
  onEtatServeur: (etat: EtatServeurWifi) => void;
  /** The invitation list held by the shell (also changed by the exchange cycle). */
  invitations: readonly Invitation[];
  onInvitations: (invitations: Invitation[]) => void;
  /** The accounts as reloaded by the screen. */
  onComptes?: (comptes: Account[]) => void;
  /** The screen's message line, held by the shell (conflict settling writes to it too). */
  message: string;
  onMessage: (message: string) => void;
  /** Whether the desktop host's bridge is present. */
  hote: boolean;
  invoke: InvokeHote;
  /** The owner's exchange with the server: snapshot text, push, one round at once. */
  echange: Pick<CycleEchange, "texteSnapshot" | "pousserSnapshot" | "executer">;
  /** Device short identifier, the sender of sync packages. */
  appareil: string;
  /** Records changed by an import: refresh the home counters. */
  onDonneesModifiees: () => void;
  /** Conflicts found by an import, appended to the pending list. */
  onConflits: (conflits: Conflit[]) => void;
  /** The QR code of a join address (200 px, shown at 176 × 176). */
  qr?: (lien: string) => ReactNode;
  /** The page's own origin (base address while the server is stopped). */
  origine?: string;
  /** Writes to the system clipboard. */
  copier?: (texte: string) => Promise<void>;
}

interface Formulaire {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: RoleCollaborateur;
  telephone: string;
  nomWifi: string;
}

function chiffres6(saisie: string): string {
  return saisie.replace(/\D/g, "").slice(0, 6);
}

function deuxChiffres(n: number): string {
  return String(n).padStart(2, "0");
}

/** Local time "HH:MM:SS" of a time in milliseconds. */
export function heureActivite(ms: number): string {
  const d = new Date(ms);
  return `${deuxChiffres(d.getHours())}:${deuxChiffres(d.getMinutes())}:${deuxChiffres(d.getSeconds())}`;
}

function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

const copierParDefaut = (texte: string) => navigator.clipboard.writeText(texte);

export function EcranEquipe(p: ProprietesEcranEquipe) {
  const id = useId();
  const utilisateur = p.compte.identifiant || "proprietaire";
  const [comptes, setComptes] = useState<Account[]>([]);
  const [form, setForm] = useState<Formulaire>(() => ({
    nomComplet: "",
    identifiant: "",
    motDePasse: "",
    pin: "",
    role: "operateur",
    telephone: `${paysParCode(p.structure.paysCode).indicatif} `,
    nomWifi: "Wi-Fi Équipe",
  }));
  const [affichee, setAffichee] = useState<Invitation | null>(null);
  const [codeVerifie, setCodeVerifie] = useState("");
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);
  const fichier = useRef<HTMLInputElement>(null);
  const dernieres = useRef({ invitations: p.invitations, etat: p.etatServeur });
  dernieres.current = { invitations: p.invitations, etat: p.etatServeur };
  const { onComptes, onMessage } = p;
  const serveurActif = p.etatServeur.actif;

  async function rechargerComptes() {
    try {
      const tous = await listerComptes();
      setComptes(tous);
      onComptes?.(tous);
    } catch (e) {
      onMessage(`Lecture des comptes impossible : ${texteErreur(e)}`);
    }
  }

  useEffect(() => {
    void rechargerComptes();
    // Opening the screen reloads the accounts; later reloads follow each change.
  }, []);

  const baseAdresse = () => (dernieres.current.etat.actif && dernieres.current.etat.url_base ? dernieres.current.etat.url_base : (p.origine ?? window.location.origin));

  async function pousserSiActif(cycle: boolean) {
    if (!dernieres.current.etat.actif) return;
    try {
      await p.echange.pousserSnapshot();
    } catch {
      /* the next exchange round pushes again */
    }
    if (cycle) await p.echange.executer();
  }

  /** Runs one action at a time; a failure becomes the message line. */
  async function action(fn: () => Promise<void>) {
    if (enCours.current) return;
    enCours.current = true;
    setOccupe(true);
    try {
      await fn();
    } catch (e) {
      onMessage(`Opération impossible : ${texteErreur(e)}`);
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  }

  // ---------------------------------------------------------------- server
  const basculer = () =>
    action(async () => {
      const r = await basculerServeur(p.etatServeur, {
        hote: p.hote,
        invoke: p.invoke,
        utilisateur,
        snapshot: () => p.echange.texteSnapshot(),
      });
      if (r.etat) {
        p.onEtatServeur(r.etat);
        dernieres.current.etat = r.etat;
        if (r.etat.actif && r.etat.url_base) setAffichee((i) => (i ? { ...i, lien_local: lienLocal(r.etat!.url_base, i.code) } : i));
      }
      onMessage(r.message);
    });

  const revoquerSession = (s: SessionWifi) =>
    action(async () => {
      const message = await revoquerAppareil(s, p.invoke, utilisateur);
      if (message === null) return;
      p.onEtatServeur({ ...dernieres.current.etat, sessions: dernieres.current.etat.sessions.filter((x) => x.token !== s.token) });
      onMessage(message);
    });

  // ---------------------------------------------------------------- collaborators
  const creer = (e: FormEvent) => {
    e.preventDefault();
    return action(async () => {
      const r = await creerCollaborateur(form, {
        utilisateur,
        invitations: dernieres.current.invitations,
        baseAdresse: baseAdresse(),
        maintenantMs: maintenantMs(),
      });
      if (!r.ok) {
        onMessage(r.message);
        return;
      }
      p.onInvitations(r.invitations);
      dernieres.current.invitations = r.invitations;
      setAffichee(r.invitation);
      setForm((f) => ({ ...f, nomComplet: "", identifiant: "", motDePasse: "", pin: "" }));
      await rechargerComptes();
      await pousserSiActif(false);
      onMessage(r.message);
    });
  };

  const inviter = (c: Account) =>
    action(async () => {
      const r = await inviterCollaborateur(c, {
        utilisateur,
        invitations: dernieres.current.invitations,
        baseAdresse: baseAdresse(),
        maintenantMs: maintenantMs(),
      });
      p.onInvitations(r.invitations);
      dernieres.current.invitations = r.invitations;
      setAffichee(r.invitation);
      await pousserSiActif(false);
      onMessage(r.message);
    });

  const basculerCompte = (c: Account) =>
    action(async () => {
      const r = await basculerCollaborateur(c, utilisateur);
      await rechargerComptes();
      await pousserSiActif(true);
      onMessage(r.message);
    });

  const verifier = (e: FormEvent) => {
    e.preventDefault();
    return action(async () => {
      const r = await validerInvitation(codeVerifie, dernieres.current.invitations, maintenantMs());
      if (r.ok) {
        p.onInvitations(r.invitations);
        dernieres.current.invitations = r.invitations;
        setCodeVerifie("");
        await pousserSiActif(false);
      }
      onMessage(r.message);
    });
  };

  // ---------------------------------------------------------------- invitation on display
  const texte = affichee
    ? texteInvitation(affichee, { nomApplication: APPLICATION.nom, nomWifi: form.nomWifi, nomProprietaire: p.compte.nom_complet || utilisateur })
    : "";

  // A phone opens only the server's http address: on the owner's PC, nothing is handed out while
  // the server is off (the window's own address, kept as the link's fall-back, opens nowhere else).
  const partageable = affichee !== null && /^https?:\/\//i.test(affichee.lien_local) && (serveurActif || !p.hote);

  async function copier(contenu: string, reussite: string) {
    try {
      await (p.copier ?? copierParDefaut)(contenu);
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

  // ---------------------------------------------------------------- sync packages
  const exporter = () =>
    action(async () => {
      const r = await exporterPaquet(p.appareil);
      onMessage(r.message);
    });

  const importer = (e: ChangeEvent<HTMLInputElement>) => {
    const choisi = e.target.files?.[0];
    e.target.value = "";
    if (!choisi) return;
    return action(async () => {
      let contenu: string | null;
      try {
        contenu = await lireTexteBorne(choisi);
      } catch {
        contenu = null;
      }
      if (contenu === null) {
        onMessage(MESSAGE_PAQUET_INVALIDE);
        return;
      }
      const r = await importerPaquet(contenu, utilisateur);
      if (r.ok) {
        p.onDonneesModifiees();
        if (r.conflits.length > 0) p.onConflits(r.conflits);
        await pousserSiActif(false);
      }
      onMessage(r.message);
    });
  };

  const champ = <K extends keyof Formulaire>(cle: K, valeur: Formulaire[K]) => setForm((f) => ({ ...f, [cle]: valeur }));

  return (
    <div className="equipe">
      <section className="carte equipe-carte">
        <h1 className="ecran-titre">Équipe &amp; Wi-Fi local</h1>
        <div className="equipe-serveur">
          <div className="equipe-serveur-texte">
            <h2 className="equipe-titre">Partage Wi-Fi local multi-appareils</h2>
            <p className="equipe-aide">
              Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via
              leur navigateur ou QR Code sur le même réseau Wi-Fi.
            </p>
            <span className={`equipe-badge ${serveurActif ? "actif" : ""}`}>
              {serveurActif ? `Actif · ${p.etatServeur.url_base}` : "Serveur Wi-Fi arrêté"}
            </span>
          </div>
          <button type="button" className={`bouton ${serveurActif ? "destructif" : "primaire"}`} onClick={() => void basculer()} disabled={occupe}>
            {serveurActif ? "Arrêter le partage Wi-Fi" : "Activer le partage Wi-Fi local"}
          </button>
        </div>
        {p.message && (
          <BandeauMessage genre="info" onFermer={() => onMessage("")}>
            {p.message}
          </BandeauMessage>
        )}
        {serveurActif && (
          <div className="equipe-appareils">
            <h3 className="equipe-sous-titre">Appareils secondaires connectés ({p.etatServeur.sessions.length})</h3>
            {p.etatServeur.sessions.length === 0 ? (
              <p className="equipe-vide">
                Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code
                ou son lien d'invitation (15 min).
              </p>
            ) : (
              <div className="tableau-defilant">
                <table className="tableau-journal equipe-table" aria-label="Appareils secondaires connectés">
                  <thead>
                    <tr>
                      <th scope="col">Collaborateur</th>
                      <th scope="col">Rôle</th>
                      <th scope="col">Appareil</th>
                      <th scope="col">Dernière activité</th>
                      <th scope="col">Action</th>
                    </tr>
                  </thead>
                  <tbody>
                    {p.etatServeur.sessions.map((s) => (
                      <tr key={s.token}>
                        <td data-libelle="Collaborateur">
                          {s.nom_complet} ({s.identifiant})
                        </td>
                        <td data-libelle="Rôle">{libelleRole(s.role)}</td>
                        <td data-libelle="Appareil">{s.device_label}</td>
                        <td data-libelle="Dernière activité">{heureActivite(s.derniere_activite_ms)}</td>
                        <td className="equipe-actions">
                          <button type="button" className="bouton destructif petit" disabled={occupe} onClick={() => void revoquerSession(s)}>
                            Révoquer cet appareil
                          </button>
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          </div>
        )}
      </section>

      <section className="carte equipe-carte">
        <h2 className="equipe-titre">Créer un collaborateur &amp; générer son invitation (15 min)</h2>
        <form className="equipe-formulaire" onSubmit={(e) => void creer(e)} noValidate>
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
              onChange={(e) => champ("pin", chiffres6(e.target.value))}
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
            <button type="button" className="bouton primaire" onClick={() => void basculer()} disabled={occupe}>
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
            {p.qr && <div className="equipe-qr">{p.qr(affichee.lien_local)}</div>}
          </div>
        )}
      </section>

      <section className="carte equipe-carte">
        <h2 className="equipe-titre">Vérifier un code d'invitation (15 minutes)</h2>
        <form className="equipe-verification" onSubmit={(e) => void verifier(e)} noValidate>
          <input
            aria-label="Code d'invitation à vérifier"
            inputMode="numeric"
            autoComplete="off"
            maxLength={6}
            placeholder="Code à 6 chiffres"
            value={codeVerifie}
            onChange={(e) => setCodeVerifie(chiffres6(e.target.value))}
          />
          <button type="submit" className="bouton secondaire" disabled={occupe}>
            Valider l'invitation
          </button>
        </form>
      </section>

      <section className="carte equipe-carte">
        <h2 className="equipe-titre">Comptes de l'équipe</h2>
        <div className="tableau-defilant">
          <table className="tableau-journal equipe-table" aria-label="Comptes de l'équipe">
            <thead>
              <tr>
                <th scope="col">Identifiant</th>
                <th scope="col">Nom</th>
                <th scope="col">Rôle</th>
                <th scope="col">Premier accès</th>
                <th scope="col">Statut</th>
                <th scope="col">Actions</th>
              </tr>
            </thead>
            <tbody>
              {comptes.map((c) => {
                const maitre = c.role === "proprietaire";
                return (
                  <tr key={c.id}>
                    <td data-libelle="Identifiant">{c.identifiant}</td>
                    <td data-libelle="Nom">{c.nom_complet}</td>
                    <td data-libelle="Rôle">{libelleRole(c.role)}</td>
                    <td data-libelle="Premier accès">{maitre ? "—" : c.premier_acces === true ? "À personnaliser" : "Personnalisé"}</td>
                    <td data-libelle="Statut">{c.actif === true ? "Actif" : "Révoqué"}</td>
                    <td className="equipe-actions">
                      {maitre ? (
                        "Maître"
                      ) : (
                        <>
                          {c.actif === true && (
                            <button type="button" className="bouton secondaire petit" disabled={occupe} onClick={() => void inviter(c)}>
                              Inviter (15 min)
                            </button>
                          )}
                          <button
                            type="button"
                            className={`bouton petit ${c.actif === true ? "destructif" : "secondaire"}`}
                            disabled={occupe}
                            onClick={() => void basculerCompte(c)}
                          >
                            {c.actif === true ? "Révoquer" : "Réactiver"}
                          </button>
                        </>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
        <div className="equipe-boutons equipe-synchro">
          <button type="button" className="bouton secondaire" disabled={occupe} onClick={() => void exporter()}>
            Exporter paquet sync (.json)
          </button>
          <button type="button" className="bouton secondaire" disabled={occupe} onClick={() => fichier.current?.click()}>
            Importer paquet sync (.json)
          </button>
          <input
            ref={fichier}
            type="file"
            accept="application/json"
            className="equipe-fichier"
            aria-label="Paquet de synchronisation à importer"
            onChange={(e) => void importer(e)}
          />
        </div>
      </section>
    </div>
  );
}
