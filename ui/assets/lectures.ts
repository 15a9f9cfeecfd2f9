// The entry's first import: in the desktop window the start-up reads (the local database, the LAN
// server's status) are asked before the interface's own modules are evaluated, so that the
// database works while they run and draw the first frame; the interface takes the reads when mounted.
import { lancerLecturesDemarrage } from "../app/demarrage";
import { hotePresent } from "../socle/commun/hote";

if (hotePresent()) lancerLecturesDemarrage();
