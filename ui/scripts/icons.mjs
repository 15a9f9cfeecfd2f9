// Copies the interface's line icons from the open icon set (lucide-static) under the names the
// interface uses. Run before every build; the output folder is generated, not committed.
import { copyFileSync, mkdirSync, existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, "..", "node_modules", "lucide-static", "icons");
const target = join(here, "..", "assets", "public", "icones");

export const ICONES = {
  accueil: "house", aide: "circle-help", ajouter: "plus", alerte: "triangle-alert",
  annuler: "circle-x", apercu: "eye", archive: "archive", balance: "scale", banque: "landmark",
  billet: "banknote", "bouton-plus": "circle-plus", cadenas: "lock", calendrier: "calendar",
  camion: "truck", carte: "credit-card", categorie: "tags", certificat: "badge-check", check: "check",
  "chevron-bas": "chevron-down", "chevron-droite": "chevron-right", "chevron-gauche": "chevron-left",
  cle: "key-round", client: "user", cloche: "bell", "code-qr": "qr-code", colis: "package",
  compte: "circle-user", copier: "copy", corbeille: "trash-2", crayon: "pencil",
  dashboard: "layout-dashboard", deconnexion: "log-out", diplome: "award", document: "file-text",
  dossier: "folder", entrepot: "warehouse", equipe: "users", exporter: "upload", facture: "receipt",
  fermer: "x", filtre: "filter", formation: "graduation-cap", horloge: "clock", importer: "download",
  imprimer: "printer", info: "info", inventaire: "clipboard-list", journal: "book-open",
  liste: "list", menu: "menu", "mode-clair": "sun", "mode-sombre": "moon", paiement: "wallet",
  parametres: "settings", partage: "share-2", recherche: "search",
};

mkdirSync(target, { recursive: true });
let missing = 0;
for (const [nom, lucide] of Object.entries(ICONES)) {
  const from = join(source, `${lucide}.svg`);
  if (!existsSync(from)) { console.error(`icône introuvable : ${lucide}`); missing++; continue; }
  copyFileSync(from, join(target, `${nom}.svg`));
}
if (missing > 0) process.exit(1);
