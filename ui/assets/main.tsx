import "./lectures";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { Application } from "../engine/app/Application";

// Every module of the first chunk has been evaluated by now (read by the start-up benchmark).
performance.mark("kalixo:script-evaluated");
const racine = document.getElementById("root");
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <Application />
    </StrictMode>,
  );
}
