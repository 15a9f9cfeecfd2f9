// Backup benchmark in headless Chromium (real IndexedDB and Web Crypto), plus Node's own Web Crypto
// for the key derivation. Usage: node bench/sauvegarde.mjs [--lignes=10000] [--tours=3] [--logo=0]
// [--scenarios-seuls] (--logo=0 leaves out the logo import and the snapshot sizes;
// --scenarios-seuls keeps only the restores over the four databases).
// Builds bench/sauvegarde-page.ts with Vite, serves it on 127.0.0.1, runs it, prints the figures.
import { webcrypto } from "node:crypto";
import { args, avecPageBench } from "./navigateur.mjs";

const options = { lignes: Number(args.lignes ?? 10000), tours: Number(args.tours ?? 3), logo: args.logo !== "0", scenariosSeuls: args["scenarios-seuls"] === "1" };

async function derivationNode() {
  const t = performance.now();
  const m = await webcrypto.subtle.importKey("raw", new TextEncoder().encode("phrase de sauvegarde du banc"), "PBKDF2", false, ["deriveKey"]);
  await webcrypto.subtle.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: webcrypto.getRandomValues(new Uint8Array(16)), iterations: 600000 },
    m,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
  return Math.round(performance.now() - t);
}

const node = [];
for (let i = 0; i < options.tours; i++) node.push(await derivationNode());
node.sort((a, b) => a - b);

await avecPageBench({ entree: "sauvegarde-page.ts", globale: "benchSauvegarde", prefixe: "bench-sauvegarde-" }, async ({ page, version }) => {
  const mesures = await page.evaluate((o) => globalThis.benchSauvegarde(o), options);
  console.log(`Sauvegarde chiffrée — ${version}, ${options.lignes} fiches sur 5 modules (ms sauf mention)`);
  console.log(`  dérivation PBKDF2 600 000 itérations, Web Crypto de Node ${process.version} (médiane de ${options.tours}) : ${node[Math.floor(node.length / 2)]}`);
  for (const [nom, valeur] of Object.entries(mesures)) console.log(`  ${nom} : ${valeur}`);
});
