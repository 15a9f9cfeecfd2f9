import { describe, expect, it } from "vitest";
import { etatServeurInitial, normaliserEtatServeur } from "./etat-serveur";

describe("normaliserEtatServeur", () => {
  it.each<[string, unknown, object]>([
    ["host text", '{"actif":true,"ip":"192.168.1.20","port":47821,"revision":7,"sessions":[{"token":"t"}],"url_base":"http://192.168.1.20:47821"}',
      { actif: true, ip: "192.168.1.20", port: 47821, revision: 7, sessions: [{ token: "t" }], url_base: "http://192.168.1.20:47821" }],
    ["unreadable text", "{", etatServeurInitial()],
    ["wrong types fall back field by field", { actif: "oui", ip: 5, port: 1.5, sessions: {}, revision: "3", url_base: null }, etatServeurInitial()],
    ["nothing", null, etatServeurInitial()],
  ])("%s", (_n, brut, attendu) => {
    expect(normaliserEtatServeur(brut)).toEqual(attendu);
  });
});
