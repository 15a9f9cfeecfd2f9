import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { Application } from "../engine/app/Application";
import { hotePresent } from "../engine/commun/hote";
import { base } from "../engine/donnees/schema";

// Every module of the first chunk has been evaluated by now (read by the start-up benchmark).
performance.mark("kalixo:script-evaluated");
// In the desktop window the local database is always the first thing read: it starts opening now,
// while the interface draws its first frame (the start-up reads report any failure themselves).
if (hotePresent()) base().open().catch(() => undefined);
const racine = document.getElementById("root");
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <Application />
    </StrictMode>,
  );
}
