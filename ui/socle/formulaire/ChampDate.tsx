// Day-first date entry: a masked text box, its checks, segment selection, and a calendar popover
// with direct month and year choice.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { dateDuJour, maintenantMs } from "../commun/formats";
import { labelCourt, type ColonneTelephone, type ProfilLargeur } from "./libelles";
import {
  ANNEE_CALENDRIER_MAX,
  ANNEE_CALENDRIER_MIN,
  JOURS_SEMAINE,
  MOIS,
  dateChoisie,
  decalerAnnee,
  grilleMois,
  masquerDate,
  moisInitial,
  segmentSousCurseur,
  verifierDateComplete,
  verifierDateEnSortie,
  verifierDatePartielle,
} from "./saisie-date";
import { ETAPES_RETOUR, useRetour } from "../commun/retour";
import { Icone } from "../commun/Icone";

export interface ProprietesChampDate {
  id: string;
  libelle: string;
  valeur: string;
  obligatoire?: boolean;
  erreurExterne?: string;
  ratioPct?: number;
  profilLargeur?: ProfilLargeur;
  ligneIndex?: number;
  mobCol?: ColonneTelephone;
  onChange: (texte: string) => void;
}

const ANNEES = Array.from({ length: ANNEE_CALENDRIER_MAX - ANNEE_CALENDRIER_MIN + 1 }, (_, i) => ANNEE_CALENDRIER_MIN + i);
const DELAI_DOUBLE_TAPE_MS = 320;

export function ChampDate(p: ProprietesChampDate) {
  const { id, libelle, valeur, obligatoire = false } = p;
  const [erreur, setErreur] = useState("");
  const [ouvert, setOuvert] = useState(false);
  const [vueMois, setVueMois] = useState({ annee: 2026, mois: 1 });
  const racine = useRef<HTMLDivElement>(null);
  // The popover opens under the field's left edge, or under its right edge when it would leave the window.
  useLayoutEffect(() => {
    const pop = racine.current?.querySelector<HTMLElement>(".calendrier");
    if (!pop || getComputedStyle(pop).position !== "absolute") return;
    pop.classList.remove("a-droite");
    if (pop.getBoundingClientRect().right > document.documentElement.clientWidth - 8) pop.classList.add("a-droite");
  });
  const boite = useRef<HTMLInputElement>(null);
  const systeme = useRef<HTMLInputElement>(null);
  const derniereTape = useRef(0);

  const court = labelCourt({ cle: id, libelle, type: "date" });
  const valide = verifierDateComplete(valeur);
  const affichee = erreur || p.erreurExterne || "";

  const fermer = () => setOuvert(false);

  useEffect(() => {
    if (!ouvert) return;
    const dehors = (e: MouseEvent | TouchEvent) => {
      if (racine.current && e.target instanceof Node && !racine.current.contains(e.target)) fermer();
    };
    // Escape closes the popover and goes no further.
    const echap = (e: globalThis.KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopPropagation();
      fermer();
    };
    window.addEventListener("mousedown", dehors);
    window.addEventListener("touchstart", dehors);
    window.addEventListener("keydown", echap, true);
    return () => {
      window.removeEventListener("keydown", echap, true);
      window.removeEventListener("mousedown", dehors);
      window.removeEventListener("touchstart", dehors);
    };
  }, [ouvert]);

  // An open popover takes the first step of a back request, and only closes.
  useRetour(ETAPES_RETOUR.calendrier, ouvert, fermer);

  const definir = (texte: string, verifierComplet: boolean) => {
    if (verifierComplet) {
      const r = verifierDateComplete(texte);
      setErreur(r.ok ? "" : r.message);
    } else setErreur(verifierDatePartielle(texte, obligatoire));
    p.onChange(texte);
  };

  const basculer = () => {
    if (!ouvert) setVueMois(moisInitial(valeur, new Date(maintenantMs())));
    setOuvert(!ouvert);
  };

  const selectionnerSegment = () => {
    const b = boite.current;
    if (!b) return;
    const [debut, fin] = segmentSousCurseur(b.selectionStart ?? 0);
    b.setSelectionRange(debut, Math.min(fin, b.value.length));
  };

  const grille = grilleMois(vueMois.annee, vueMois.mois);
  const jourValide =
    valide.ok && Number(valide.iso.slice(0, 4)) === vueMois.annee && Number(valide.iso.slice(5, 7)) === vueMois.mois ? Number(valide.iso.slice(8, 10)) : 0;

  const style = { "--pct": p.ratioPct ?? 25 } as CSSProperties;
  const idBoite = `champ-${id}`;
  return (
    <div
      ref={racine}
      className={`champ champ-date profil-${p.profilLargeur ?? "modere"} mob-${p.mobCol ?? "full"}${affichee ? " en-erreur" : ""}`}
      style={style}
      data-ligne={p.ligneIndex}
      data-calendrier-ouvert={ouvert ? "true" : undefined}
    >
      <label className="champ-libelle" htmlFor={idBoite} title={`${libelle} — Renseigner : ${court.toLowerCase()}`}>
        {court}
        {obligatoire ? "\u00a0*" : ""}
      </label>
      <div className="champ-date-ligne">
        <input
          ref={boite}
          id={idBoite}
          name={id}
          className="champ-saisie"
          type="text"
          inputMode="numeric"
          autoComplete="off"
          maxLength={10}
          placeholder="JJ/MM/AAAA"
          aria-invalid={affichee ? true : undefined}
          value={valeur}
          onChange={(e) => definir(masquerDate(e.target.value), false)}
          onBlur={() => setErreur(verifierDateEnSortie(valeur, obligatoire))}
          onDoubleClick={(e) => {
            e.preventDefault();
            selectionnerSegment();
          }}
          onPointerUp={(e) => {
            if (e.pointerType !== "touch") return;
            const t = e.timeStamp;
            if (t - derniereTape.current < DELAI_DOUBLE_TAPE_MS) {
              selectionnerSegment();
              derniereTape.current = 0;
            } else derniereTape.current = t;
          }}
        />
        <button
          type="button"
          className="bouton-calendrier"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${libelle}`}
          aria-expanded={ouvert}
          onClick={basculer}
        >
          <Icone nom="calendrier" />
        </button>
        <input
          ref={systeme}
          className="date-systeme"
          type="date"
          tabIndex={-1}
          aria-hidden="true"
          value={valide.ok ? valide.iso : ""}
          onChange={(e) => {
            const iso = e.target.value;
            if (!iso) return;
            definir(masquerDate(iso), true);
            fermer();
          }}
        />
      </div>
      {ouvert && (
        <div className="calendrier" role="dialog" aria-label={`Calendrier — ${court}`}>
          <div className="calendrier-haut">
            <button type="button" title="Reculer de 10 ans" onClick={() => setVueMois((v) => ({ ...v, annee: decalerAnnee(v.annee, -10) }))}>
              -10a
            </button>
            <select aria-label="Mois" value={vueMois.mois} onChange={(e) => setVueMois((v) => ({ ...v, mois: Number(e.target.value) }))}>
              {MOIS.map((m, i) => (
                <option key={m} value={i + 1}>
                  {m}
                </option>
              ))}
            </select>
            <select aria-label="Année" value={vueMois.annee} onChange={(e) => setVueMois((v) => ({ ...v, annee: Number(e.target.value) }))}>
              {ANNEES.map((a) => (
                <option key={a} value={a}>
                  {a}
                </option>
              ))}
            </select>
            <button type="button" title="Avancer de 10 ans" onClick={() => setVueMois((v) => ({ ...v, annee: decalerAnnee(v.annee, 10) }))}>
              +10a
            </button>
          </div>
          <div className="calendrier-grille" role="grid">
            {JOURS_SEMAINE.map((j) => (
              <span key={j} className="calendrier-jour-semaine" role="columnheader">
                {j}
              </span>
            ))}
            {Array.from({ length: grille.decalage }, (_, i) => (
              <span key={`vide-${i}`} className="calendrier-vide" />
            ))}
            {Array.from({ length: grille.nbJours }, (_, i) => i + 1).map((jour) => (
              <button
                key={jour}
                type="button"
                className={`calendrier-jour${jour === jourValide ? " choisi" : ""}`}
                aria-pressed={jour === jourValide}
                onClick={() => {
                  definir(dateChoisie(vueMois.annee, vueMois.mois, jour), true);
                  fermer();
                }}
              >
                {jour}
              </button>
            ))}
          </div>
          <div className="calendrier-bas">
            <button
              type="button"
              onClick={() => {
                setErreur("");
                p.onChange(dateDuJour());
                fermer();
              }}
            >
              Aujourd'hui
            </button>
            <button
              type="button"
              title="Sélecteur système"
              onClick={() => {
                const s = systeme.current;
                if (!s) return;
                try {
                  s.showPicker();
                } catch {
                  s.click();
                }
              }}
            >
              Système
            </button>
            <button type="button" onClick={fermer}>
              Fermer
            </button>
          </div>
        </div>
      )}
      {affichee && (
        <p className="champ-erreur" role="alert">
          {affichee}
        </p>
      )}
    </div>
  );
}
