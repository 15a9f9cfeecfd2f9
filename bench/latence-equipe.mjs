// Time from a collaborator's save on a phone to the record being in the owner's database, and to
// a second phone showing it, with the real host (command mode) and the real LAN server on loopback.
// Usage: node bench/latence-equipe.mjs [--enregistrements=12] [--port=18481] [--lignes=0] [--fenetre]
// (--lignes: benchmark lines stored in the owner's database first, spread over the five modules)
// --fenetre: the owner in the real desktop window (host with --automation under Xvfb, driven by
// WebKitWebDriver; displays :91-:93, driver ports 4491-4495, server ports 18491-18498) instead of
// the command driver behind a page-side stand-in; also times the exchange cycle's parts in the page.
// --instantane=FILE (with --fenetre): keeps the last snapshot text the page pushed.
// --sans-evenements: as before the live notices: the host's notice to the owner's page is dropped
// and the phones have no EventSource, so both sides learn of changes by polling only.
// Needs ui/dist (npm run build in ui/) and build/kalixo-nidora. Prints each save, then median and worst.
// The second phone's delay is the frame drawn after the meal entered its page, as the page saw it;
// each save also shows its steps there (mutation answered, revision event, snapshot read sent,
// answered, last byte, body read, parsed, in the DOM, drawn, seen by Playwright's polling wait) and
// the time the second phone's main thread spent in long tasks meanwhile.
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { args } from "./navigateur.mjs";

const ici = fileURLToPath(new URL(".", import.meta.url));
const ui = join(ici, "..", "ui");
const { createServer } = await import(pathToFileURL(join(ui, "node_modules", "vite", "dist", "node", "index.js")).href);

// The scenario is TypeScript and shares the end-to-end helpers: Vite loads it for Node.
const vite = await createServer({ root: ui, configFile: false, logLevel: "error", appType: "custom", server: { middlewareMode: true, hmr: false, ws: false } });
try {
  const enregistrements = Number(args.enregistrements ?? 12);
  const lignes = Number(args.lignes ?? 0);
  const sansEvenements = Boolean(args["sans-evenements"]);
  const mode = sansEvenements ? "sans événements (sondage seul)" : "avec événements";
  if (args.fenetre) {
    const { mesurerFenetre } = await vite.ssrLoadModule(join(ici, "latence-fenetre-scenario.ts"));
    console.log(`Latence équipe Wi-Fi, propriétaire dans la fenêtre de bureau — ${enregistrements} enregistrements, ${lignes} lignes chez le propriétaire, ${mode}`);
    await mesurerFenetre({ enregistrements, lignes, garderSnapshot: args.instantane, sansEvenements });
  } else {
    const { mesurer } = await vite.ssrLoadModule(join(ici, "latence-equipe-scenario.ts"));
    const port = Number(args.port ?? 18481);
    console.log(`Latence équipe Wi-Fi — ${enregistrements} enregistrements, ${lignes} lignes chez le propriétaire, serveur sur 127.0.0.1:${port}, ${mode}`);
    await mesurer({ enregistrements, port, lignes, sansEvenements });
  }
} finally {
  await vite.close();
}
