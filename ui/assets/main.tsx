import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { Application } from "../engine/app/Application";

const racine = document.getElementById("root");
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <Application />
    </StrictMode>,
  );
}
