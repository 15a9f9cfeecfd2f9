// Injected into the interface by the desktop smoke test (KALIXO_TEST_SCRIPT) to print through the
// window's real print dialog. As the interface does, it tells the host the orientation of what it is
// about to print (preparer_impression), writes the page into a hidden frame and calls that frame's
// own print(): first a landscape statement, then a portrait sheet, then a third page. The test
// confirms the first two dialogs and cancels the third; with KALIXO_TEST_PRINT_DIR the dialog opens
// on the file printer. After each print() the page asks the host how the dialog was closed
// (resultat_impression), and once more with no print in between. The bridge's answers, and its
// answer to an unknown orientation, are saved as "impression.txt".
(function () {
  "use strict";
  var bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kalixo;
  if (!bridge) return;

  function save(name, text) {
    return bridge.postMessage({
      cmd: "enregistrer_fichier_local",
      args: { dossierApp: "smoke", nomFichier: name, contenuBase64: btoa(unescape(encodeURIComponent(text))), ouvrirApres: false },
    });
  }

  function page(orientation, title) {
    var rows = "";
    for (var i = 1; i <= 12; i++) {
      rows += "<tr><td>" + i + "</td><td>Ligne " + i + "</td><td>" + i * 1500 + " FCFA</td></tr>";
    }
    return (
      '<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>' + title + "</title>" +
      "<style>@page{size:A4 " + orientation + ";margin:10mm;}table{width:100%;border-collapse:collapse}" +
      "td{border:1px solid #94A3B8;padding:4px}</style></head><body><h1>" + title + "</h1>" +
      "<table><tbody>" + rows + "</tbody></table></body></html>"
    );
  }

  function outcome() {
    return bridge.postMessage({ cmd: "resultat_impression", args: {} });
  }

  // Resolves with the bridge's answer once the frame's print() has returned (the dialog is closed).
  function print(orientation, title) {
    return bridge.postMessage({ cmd: "preparer_impression", args: { orientation: orientation } }).then(function (answer) {
      return new Promise(function (resolve) {
        var frame = document.createElement("iframe");
        frame.style.cssText = "position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden";
        document.body.appendChild(frame);
        frame.contentDocument.open();
        frame.contentDocument.write(page(orientation, title));
        frame.contentDocument.close();
        setTimeout(function () {
          frame.contentWindow.focus();
          frame.contentWindow.print();
          // as the interface does: the frame stays a while, the engine may still be drawing it
          setTimeout(function () { frame.remove(); }, 3000);
          resolve(answer);
        }, 180);
      });
    });
  }

  var answers = [];
  function keep(a) { answers.push(a); }
  print("landscape", "Releve paysage")
    .then(keep).then(outcome).then(keep)
    .then(function () { return print("portrait", "Fiche portrait"); })
    .then(keep).then(outcome).then(keep)
    .then(function () { return print("portrait", "Page annulee"); })
    .then(keep).then(outcome).then(keep)
    .then(outcome).then(keep)
    .then(function () { return bridge.postMessage({ cmd: "preparer_impression", args: { orientation: "paysage" } }); })
    .then(keep)
    .catch(function (e) { answers.push("erreur " + e); })
    .then(function () { return save("impression.txt", answers.join("\n")); });
})();
