// The scale benchmark of bench/echelle.mjs in the desktop window itself (WebKitGTK, custom scheme),
// driven by WebKit's WebDriver: the same in-page steps (bench/echelle-mesures.js) handed to the
// window with executeAsyncScript, the same sequence and the same table.
//
// Usage: node bench/echelle-fenetre.mjs --hote=build/kalixo-nidora [--enregistrements=10000]
//          [--repetitions=5] [--port=18471] [--affichage=:147]
// Needs a host built with the interface of this tree and started with its automation flag
// (`--automation`, off by default), WebKitWebDriver (package webkit2gtk-driver) and Xvfb. The
// window runs under a private Xvfb display, with a temporary HOME / USERPROFILE / LOCALAPPDATA, so
// that it starts on an empty database; the driver listens on 127.0.0.1 only. Every process started
// here is ended by its pid.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { args } from "./navigateur.mjs";
import { scriptAsynchrone } from "./echelle-mesures.js";
import { derouler, tableau } from "./echelle.mjs";

const ici = fileURLToPath(new URL(".", import.meta.url));
const racine = join(ici, "..");
const { Builder } = await import(pathToFileURL(join(racine, "ui", "node_modules", "selenium-webdriver", "index.js")).href);

const HOTE = resolve(process.cwd(), args.hote ?? join(racine, "build", "kalixo-nidora"));
const PORT = Number(args.port ?? 18471);
const AFFICHAGE = args.affichage ?? ":147";
const PRODUIT = JSON.parse(readFileSync(join(racine, "produit.json"), "utf8"));

function lancer(commande, options, env) {
  const p = spawn(commande, options, { env, stdio: ["ignore", "ignore", "pipe"] });
  p.stderr.on("data", (d) => process.env.BANC_VERBEUX && process.stderr.write(d));
  return p;
}

async function attendrePort(port, ms = 20_000) {
  const fin = Date.now() + ms;
  for (;;) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/status`);
      if (r.ok) return;
    } catch {
      /* not listening yet */
    }
    if (Date.now() > fin) throw new Error(`WebKitWebDriver ne répond pas sur 127.0.0.1:${port}`);
    await new Promise((ok) => setTimeout(ok, 200));
  }
}

const maison = mkdtempSync(join(tmpdir(), "bench-echelle-fenetre-"));
const env = { ...process.env, HOME: maison, USERPROFILE: maison, LOCALAPPDATA: join(maison, "local"), XDG_DATA_HOME: join(maison, "donnees"), XDG_CACHE_HOME: join(maison, "cache"), DISPLAY: AFFICHAGE };
const processus = [];
let pilote;
try {
  processus.push(lancer("Xvfb", [AFFICHAGE, "-screen", "0", "1280x800x24", "-nolisten", "tcp"], env));
  await new Promise((ok) => setTimeout(ok, 800));
  processus.push(lancer("WebKitWebDriver", [`--port=${PORT}`, "--host=local"], env));
  await attendrePort(PORT);
  pilote = await new Builder()
    .usingServer(`http://127.0.0.1:${PORT}`)
    .withCapabilities({ browserName: PRODUIT.nom, "webkitgtk:browserOptions": { binary: HOTE, args: ["--automation"] } })
    .build();
  await pilote.manage().setTimeouts({ script: 600_000 });
  const executer = async (fn, argument) => {
    const r = await pilote.executeAsyncScript(scriptAsynchrone(fn), argument);
    if (r && typeof r === "object" && "erreur" in r) throw new Error(`dans la fenêtre : ${r.erreur}`);
    return r?.ok;
  };
  // The interface is up once its first screen (the wizard on an empty database) is there.
  await pilote.wait(async () => pilote.executeScript("return document.querySelectorAll('label').length > 0"), 60_000);
  const capacites = await pilote.getCapabilities();
  const resultat = await derouler(executer);
  console.log(
    tableau(
      resultat,
      `Échelle — fenêtre de bureau (${capacites.get("browserName") ?? PRODUIT.nom} ${capacites.get("browserVersion") ?? ""}, WebKitGTK), ${args.enregistrements ?? 10000} enregistrements sur 5 modules, ${resultat.entreesJournal} entrées de journal semées, médiane de ${args.repetitions ?? 5} répétitions`,
    ),
  );
} finally {
  await pilote?.quit().catch(() => {});
  for (const p of processus.reverse()) if (p.pid && p.exitCode === null) process.kill(p.pid, "SIGTERM");
  rmSync(maison, { recursive: true, force: true });
}
