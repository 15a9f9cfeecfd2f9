// Injected into the interface by the desktop smoke test (KALIXO_TEST_SCRIPT). It counts the runs in
// local storage and in an IndexedDB database of its own, then reports through the host's command
// bridge by saving small files: "runs.txt", the raw answer lines in "reponses.txt" and what the
// asset scheme answered in "schema.txt".
(function () {
  "use strict";
  var bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kalixo;
  if (!bridge) return;

  function countInLocalStorage() {
    var n = Number(localStorage.getItem("kalixo-smoke-runs") || "0") + 1;
    localStorage.setItem("kalixo-smoke-runs", String(n));
    return n;
  }

  function countInIndexedDb() {
    return new Promise(function (resolve, reject) {
      var open = indexedDB.open("kalixo-smoke", 1);
      open.onupgradeneeded = function () { open.result.createObjectStore("compteurs"); };
      open.onerror = function () { reject(open.error); };
      open.onsuccess = function () {
        var db = open.result;
        var tx = db.transaction("compteurs", "readwrite");
        var store = tx.objectStore("compteurs");
        var get = store.get("runs");
        var n = 0;
        get.onsuccess = function () { n = (get.result || 0) + 1; store.put(n, "runs"); };
        tx.oncomplete = function () { db.close(); resolve(n); };
        tx.onerror = function () { reject(tx.error); };
      };
    });
  }

  function save(name, text) {
    return bridge.postMessage({
      cmd: "enregistrer_fichier_local",
      args: { dossierApp: "smoke", nomFichier: name, contenuBase64: btoa(text), ouvrirApres: false },
    });
  }

  // What the asset scheme answers: the type and policy headers, and the page for unknown paths.
  function describeScheme() {
    return Promise.all([fetch("/icones/menu.svg"), fetch("/chemin/inconnu")]).then(function (answers) {
      var icon = answers[0];
      var unknown = answers[1];
      return unknown.text().then(function (page) {
        return (
          "svg=" + icon.status + " " + icon.headers.get("content-type") +
          "\ncsp=" + icon.headers.get("content-security-policy") +
          "\ninconnu=" + unknown.headers.get("content-type") + " " + (page.indexOf('<div id="root">') >= 0) +
          "\nsubtle=" + (typeof crypto.subtle.digest) + "\n"
        );
      });
    });
  }

  var ls = countInLocalStorage();
  countInIndexedDb()
    .then(function (idb) { return save("runs.txt", "ls=" + ls + " idb=" + idb + " secure=" + window.isSecureContext); })
    .catch(function (e) { return save("runs.txt", "erreur " + e); })
    .then(function (first) {
      return bridge.postMessage({ cmd: "commande_inconnue", args: {} }).then(function (second) {
        return save("reponses.txt", first + "\n" + second + "\n");
      });
    })
    .then(describeScheme)
    .catch(function (e) { return "erreur " + e; })
    .then(function (text) { return save("schema.txt", text); });
})();
