import "./lectures";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { Application } from "../app/Application";
import { lecturesDemarrageFinies } from "../app/demarrage";

// Every module of the first chunk has been evaluated by now (read by the start-up benchmark).
performance.mark("kalixo:script-evaluated");
const racine = document.getElementById("root");
// The page's own loading text stays until the start reads are over: the first render then draws
// the first screen, and the main thread stays free for the database's answers meanwhile.
if (racine)
  void lecturesDemarrageFinies().then(() =>
    createRoot(racine).render(
      <StrictMode>
        <Application />
      </StrictMode>,
    ),
  );
