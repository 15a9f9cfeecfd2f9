// What the shell knows of the screens it shows.

/** The workspace's own view of a module, as it reports it to the shell. */
export type VueModule = "liste" | "formulaire" | "fiche";
