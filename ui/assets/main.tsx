import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { Application } from "../engine/app/Application";
import { lancerLecturesDemarrage } from "../engine/app/demarrage";
import { hotePresent } from "../engine/commun/hote";

// Every module of the first chunk has been evaluated by now (read by the start-up benchmark).
performance.mark("kalixo:script-evaluated");
// In the desktop window the start-up reads (the local database, the LAN server's status) are asked
// now: the database works while the interface draws its first frame, which takes them when mounted.
if (hotePresent()) lancerLecturesDemarrage();
const racine = document.getElementById("root");
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <Application />
    </StrictMode>,
  );
}
