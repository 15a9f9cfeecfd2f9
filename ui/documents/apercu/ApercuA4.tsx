// The A4 viewer: the document drawn as a paged A4 sheet, scaled to its stage, with printing and
// PDF export. A modal dialog; Escape closes it.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type KeyboardEvent as ClavierReact } from "react";
import { Icone } from "../../socle/commun/Icone";
import type { Structure } from "../../socle/registres/structure";
import { SelecteurOrientation } from "../composants/SelecteurOrientation";
import { styleCssCellule, type AlignementH, type CellStyle, type CellStyleComplet, type Densite } from "../modele/disposition";
import { LIBELLE_COURT, LIBELLE_FORMAT, LIBELLE_LONG, type Orientation, type TypeDocument } from "../modele/orientation";
import { echelleAjustee, echelleZoom, FEUILLE_PX, nombrePages, tailleCadre, texteZoom, tranchePage } from "./mise-en-page";
import "./apercu-a4.css";

export interface ProprietesApercuA4 {
  titre: string;
  reference?: string;
  dateDocument: string;
  structure: Structure;
  orientation: Orientation;
  typeDocument: TypeDocument;
  entetes: string[];
  lignes: string[][];
  alignements?: AlignementH[];
  alignementsEntetes?: CellStyleComplet[];
  alignementsCellules?: CellStyleComplet[][];
  densiteTableau?: Densite;
  largeursColonnes?: string[];
  /** The signature block is drawn on the last page (default yes). */
  signable?: boolean;
  /** Label and value pairs of one record: the label columns (first and third) are set apart. */
  paires?: boolean;
  /** The child the document is about ("Enfant : …"), under the organisation header. */
  enfant?: string;
  /** Outcome of the latest action, shown in the bottom bar. */
  message?: string;
  onChangerOrientation: (orientation: Orientation) => void;
  onImprimer: () => void | Promise<unknown>;
  onTelechargerPdf: () => void | Promise<unknown>;
  /** Offered when the document covers one record. */
  onPartager?: () => void;
  onFermer: () => void;
}

function styleDe(style: CellStyle | undefined, h: AlignementH | undefined, densite: Densite): CSSProperties {
  return styleCssCellule({ ...style, h: style?.h ?? h ?? "left" }, densite);
}

function lignesTexte(texte: string): string[] {
  return texte.split(/\r?\n/).filter((l) => l.trim() !== "");
}

function imageAffichable(dataUrl: string | undefined): string | undefined {
  return typeof dataUrl === "string" && /^data:image\//i.test(dataUrl) ? dataUrl : undefined;
}

function Signature({ structure, date }: { structure: Structure; date: string }) {
  const ville = structure.villeSignature?.trim() ? structure.villeSignature : "________";
  const signature = structure.apposerSignature ? imageAffichable(structure.signatureDataUrl) : undefined;
  const cachet = structure.apposerCachet ? imageAffichable(structure.cachetDataUrl) : undefined;
  const nom = [structure.signataireTitre, structure.signataireNom].map((t) => (t ?? "").trim()).filter(Boolean).join(" ");
  return (
    <div className="apercu-a4-signature">
      <div>
        Fait à {ville}, le {date}
      </div>
      <div className="apercu-a4-signature-fonction">{structure.signataireFonction?.trim() ? structure.signataireFonction : "Le Responsable"}</div>
      {signature || cachet ? (
        <>
          <div className="apercu-a4-signature-images">
            {signature && <img className="apercu-a4-image-signature" src={signature} alt="Signature" />}
            {cachet && <img className="apercu-a4-image-cachet" src={cachet} alt="Cachet" />}
          </div>
          <div className="apercu-a4-signature-note">Signature importée</div>
        </>
      ) : (
        <div className="apercu-a4-signature-zone">Signature et cachet</div>
      )}
      {(structure.signataireNom ?? "").trim() !== "" && <div className="apercu-a4-signature-nom">{nom}</div>}
    </div>
  );
}

export function ApercuA4(p: ProprietesApercuA4) {
  const { orientation, titre, structure } = p;
  const feuilleTaille = FEUILLE_PX[orientation];
  const pages = nombrePages(p.lignes.length, orientation);
  const densite = p.densiteTableau ?? "normal";

  const [page, setPage] = useState(1);
  const [echelle, setEchelle] = useState(1);
  const [ajuster, setAjuster] = useState(true);
  const [pleinEcran, setPleinEcran] = useState(false);
  const [hauteurContenu, setHauteurContenu] = useState(feuilleTaille.hauteur);
  const [statut, setStatut] = useState("");
  const occupe = useRef(false);
  const scene = useRef<HTMLDivElement>(null);
  const feuille = useRef<HTMLDivElement>(null);
  const boite = useRef<HTMLDivElement>(null);
  const retour = useRef<HTMLButtonElement>(null);

  // Opening, another orientation or another title: first page, fit mode.
  useEffect(() => {
    setPage(1);
    setAjuster(true);
  }, [orientation, titre]);
  const pageCourante = Math.min(page, pages);

  const miseEnPage = useCallback(() => {
    const f = feuille.current;
    if (f) setHauteurContenu(f.scrollHeight);
    const s = scene.current;
    if (ajuster && s) setEchelle((courante) => echelleAjustee(s.clientWidth, feuilleTaille.largeur, courante));
  }, [ajuster, feuilleTaille.largeur]);

  useLayoutEffect(() => {
    miseEnPage();
  }, [miseEnPage, pageCourante, pleinEcran, p.lignes, p.entetes]);

  useEffect(() => {
    const s = scene.current;
    window.addEventListener("resize", miseEnPage);
    const observateur = typeof ResizeObserver !== "undefined" && s ? new ResizeObserver(() => miseEnPage()) : null;
    if (observateur && s) observateur.observe(s);
    return () => {
      window.removeEventListener("resize", miseEnPage);
      observateur?.disconnect();
    };
  }, [miseEnPage]);

  // Escape closes; focus starts on "Retour" and comes back where it was.
  const fermer = useRef(p.onFermer);
  fermer.current = p.onFermer;
  useEffect(() => {
    const avant = document.activeElement as HTMLElement | null;
    retour.current?.focus();
    const touche = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopPropagation();
      fermer.current();
    };
    document.addEventListener("keydown", touche, true);
    return () => {
      document.removeEventListener("keydown", touche, true);
      if (avant && document.contains(avant)) avant.focus();
    };
  }, []);

  // Tab stays inside the dialog.
  const garderFocus = (e: ClavierReact<HTMLDivElement>) => {
    if (e.key !== "Tab" || !boite.current) return;
    const focusables = [...boite.current.querySelectorAll<HTMLElement>('button:not([disabled]), [tabindex="0"]')].filter((el) => el.offsetParent !== null || el === document.activeElement);
    if (focusables.length === 0) return;
    const premier = focusables[0];
    const dernier = focusables[focusables.length - 1];
    if (e.shiftKey && document.activeElement === premier) {
      e.preventDefault();
      dernier.focus();
    } else if (!e.shiftKey && document.activeElement === dernier) {
      e.preventDefault();
      premier.focus();
    }
  };

  const lancer = async (texte: string, action: () => void | Promise<unknown>) => {
    if (occupe.current) return;
    occupe.current = true;
    setStatut(texte);
    try {
      await action();
    } finally {
      occupe.current = false;
      setStatut("");
    }
  };

  const format = LIBELLE_FORMAT[orientation];
  const { debut, fin } = tranchePage(pageCourante, orientation);
  const lignesPage = p.lignes.slice(debut, fin);
  const cadre = tailleCadre(feuilleTaille.largeur, feuilleTaille.hauteur, hauteurContenu, echelle);
  const logo = structure.afficherLogo ? imageAffichable(structure.logoDataUrl) : undefined;
  const n = p.entetes.length;
  const largeurs = p.largeursColonnes && p.largeursColonnes.length === n ? p.largeursColonnes : null;
  const estLibelle = (j: number) => p.paires === true && (j === 0 || j === 2);
  const sousTitre = `Format ${LIBELLE_LONG[orientation]} (${orientation === "landscape" ? "297 × 210" : "210 × 297"} mm)${n > 0 ? ` · ${n} colonnes` : ""}`;

  return (
    <div className="apercu-a4-fond">
      <div
        ref={boite}
        className={`apercu-a4${pleinEcran ? " plein-ecran" : ""}`}
        role="dialog"
        aria-modal="true"
        aria-label={`Aperçu A4 : ${titre}`}
        onKeyDown={garderFocus}
      >
        <div className="apercu-a4-haut">
          <button ref={retour} type="button" className="apercu-a4-bouton" aria-label="Fermer l'aperçu et revenir" onClick={p.onFermer}>
            <Icone nom="chevron-gauche" />
            <span>Retour</span>
          </button>
          <span className="apercu-a4-nom" title={titre}>
            {titre}
          </span>
          <SelecteurOrientation forme="nue" valeur={orientation} typeDocument={p.typeDocument} onChange={p.onChangerOrientation} />
        </div>

        <div className="apercu-a4-commandes">
          <div className="apercu-a4-zoom">
            <button type="button" className="apercu-a4-bouton" aria-label="Zoom arrière" onClick={() => (setAjuster(false), setEchelle((e) => echelleZoom(e, -1)))}>
              −
            </button>
            <span className="apercu-a4-pourcentage" aria-live="polite">
              {texteZoom(echelle)}
            </span>
            <button type="button" className="apercu-a4-bouton" aria-label="Zoom avant" onClick={() => (setAjuster(false), setEchelle((e) => echelleZoom(e, 1)))}>
              +
            </button>
            <button type="button" className={`apercu-a4-bouton${ajuster ? " actif" : ""}`} aria-pressed={ajuster} onClick={() => setAjuster(true)}>
              Ajuster
            </button>
            <button type="button" className="apercu-a4-bouton" aria-pressed={pleinEcran} onClick={() => setPleinEcran(!pleinEcran)}>
              {pleinEcran ? "Réduire" : "Plein écran"}
            </button>
          </div>
          <div className="apercu-a4-pages">
            <button type="button" className="apercu-a4-bouton" disabled={pageCourante <= 1} onClick={() => setPage(pageCourante - 1)}>
              Préc.
            </button>
            <span className="apercu-a4-indicateur" aria-live="polite">
              Page {pageCourante} / {pages}
            </span>
            <button type="button" className="apercu-a4-bouton" disabled={pageCourante >= pages} onClick={() => setPage(pageCourante + 1)}>
              Suiv.
            </button>
          </div>
        </div>

        <div className="apercu-a4-scene" ref={scene}>
          <div className="apercu-a4-cadre" style={{ width: cadre.largeur, height: cadre.hauteur }}>
            <div
              ref={feuille}
              className={`apercu-a4-feuille apercu-a4-${orientation}`}
              data-page={pageCourante}
              style={{ width: feuilleTaille.largeur, minHeight: feuilleTaille.hauteur, transform: `scale(${echelle})` }}
            >
              <div className="apercu-a4-bande" />
              <div className="apercu-a4-entete">
                <div className="apercu-a4-organisation">
                  <div className="apercu-a4-organisme">{structure.nomOrganisme}</div>
                  {(structure.niveaux ?? []).map((niveau, i) => (
                    <div key={i} className="apercu-a4-niveau">
                      {niveau}
                    </div>
                  ))}
                </div>
                <div className="apercu-a4-logo">{logo && <img src={logo} alt="Logo entreprise" />}</div>
                <div className="apercu-a4-mentions">
                  {lignesTexte(structure.mentionsDroite ?? "").map((l, i) => (
                    <div key={i}>{l}</div>
                  ))}
                  {p.reference && p.reference.trim() !== "" && <div>Réf. : {p.reference}</div>}
                  <div>Date : {p.dateDocument}</div>
                  <div>Format : {format}</div>
                </div>
              </div>
              {p.enfant && <p className="apercu-a4-enfant">{p.enfant}</p>}
              <h2 className="apercu-a4-titre">{titre.toLocaleUpperCase("fr-FR")}</h2>
              <p className="apercu-a4-sous-titre">{sousTitre}</p>
              {n > 0 && (
                <table className="apercu-a4-table">
                  {largeurs && (
                    <colgroup>
                      {largeurs.map((l, j) => (
                        <col key={j} style={{ width: l }} />
                      ))}
                    </colgroup>
                  )}
                  <thead>
                    <tr>
                      {p.entetes.map((t, j) => (
                        <th key={j} scope="col" style={styleDe(p.alignementsEntetes?.[j], p.alignements?.[j], densite)}>
                          {t}
                        </th>
                      ))}
                    </tr>
                  </thead>
                  <tbody>
                    {lignesPage.map((ligne, i) => (
                      <tr key={debut + i}>
                        {p.entetes.map((_, j) => (
                          <td
                            key={j}
                            className={estLibelle(j) ? "apercu-a4-libelle" : undefined}
                            style={styleDe(p.alignementsCellules?.[debut + i]?.[j], p.alignements?.[j], densite)}
                          >
                            {ligne[j] ?? ""}
                          </td>
                        ))}
                      </tr>
                    ))}
                  </tbody>
                </table>
              )}
              {p.signable !== false && pageCourante === pages && <Signature structure={structure} date={p.dateDocument} />}
              <div className="apercu-a4-pied">
                <span>{structure.nomOrganisme}</span>
                <span>
                  {format} · Page {pageCourante} / {pages}
                </span>
              </div>
            </div>
          </div>
        </div>

        <div className="apercu-a4-bas">
          <p className="apercu-a4-statut" role="status" aria-live="polite">
            {statut || p.message || ""}
          </p>
          <div className="apercu-a4-actions">
            <button
              type="button"
              className="bouton secondaire"
              disabled={statut !== ""}
              onClick={() => void lancer(`Préparation de l'impression ${format}…`, p.onImprimer)}
            >
              <Icone nom="imprimer" />
              <span>Imprimer</span>
            </button>
            <button type="button" className="bouton primaire" disabled={statut !== ""} onClick={() => void lancer(`Génération du PDF ${format}…`, p.onTelechargerPdf)}>
              <Icone nom="document" />
              <span>PDF ({LIBELLE_COURT[orientation]})</span>
            </button>
            {p.onPartager && (
              <button type="button" className="bouton secondaire" onClick={p.onPartager}>
                <Icone nom="partage" />
                <span>Partager</span>
              </button>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
