// Settings and organisation identity.
export { EcranParametres, type EmplacementOrientation, type ProprietesParametres } from "./EcranParametres";
export { decodeurNavigateur, preparerImage, type DecodeurImage } from "./image";
export type { Orientation, TypeOrientation } from "./parametres";
