// Follows the server's event stream while a collaborator's session is open.
import { useEffect } from "react";
import { ouvrirEventSource, suivreEvenements, type OuvrirFlux } from "./evenements";
import type { ClientWifi } from "./session";

export function useEvenementsClientWifi(client: ClientWifi, actif: boolean, ouvrir: OuvrirFlux | null = ouvrirEventSource()): void {
  useEffect(() => {
    const jeton = client.etat().jeton;
    if (!actif || !jeton || !ouvrir) return;
    return suivreEvenements({ jeton, ouvrir, rafraichir: () => client.rafraichir() });
  }, [client, actif, ouvrir]);
}
