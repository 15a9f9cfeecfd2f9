/*
 * Tests the host commands that the page calls through the bridge. They cover saving a Base64 file
 * under the documents folder and optionally opening it, opening an external address, and preparing
 * a print and reading its outcome. Further tests cover the bridge's argument checks, the instance
 * name per data folder and the folders read from the environment. HostServices carries two
 * functions, an opener and a documents folder, which the fixture replaces with a recorder and a
 * temporary folder. Commands are called directly or through CommandRegistry::dispatch_line, which
 * takes one JSON line and answers ok plus valeur or erreur.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/app_context.hpp"
#include "core/host_commands.hpp"
#include "common/platform/folders.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using kalixo::CommandResult;
using kalixo::HostServices;
using kalixo::OpenOutcome;
using kalixo::SaveRequest;
using kalixo::testing::read_all;
using kalixo::testing::TempDir;
using kalixo::testing::write_all;

// A documents folder in a temporary directory and an opener that only records what it was given.
class HostCommands : public ::testing::Test {
 protected:
  // The opener records each target in opened and returns opener_answer, so a test sets the answer
  // before the call to choose success or failure. The second function gives the documents folder,
  // which need not exist yet.
  HostServices services() {
    return HostServices{[this](const std::string& target) {
                          opened.push_back(target);
                          return opener_answer;
                        },
                        [this] { return docs(); }};
  }
  fs::path docs() const { return temp.path() / "Documents"; }

  TempDir temp;
  std::vector<std::string> opened;
  // Success with no text, unless a test changes it.
  OpenOutcome opener_answer{true, ""};
};

// dossier and fichier are given as the page sends them; expected_relative is where the file must
// land once both are sanitised.
struct SaveCase {
  const char* dossier;
  const char* fichier;
  const char* expected_relative;  // below the documents folder
};

class SaveNames : public HostCommands, public ::testing::WithParamInterface<SaveCase> {};

// The last request field is false, so nothing may be opened. The absence of x.pdf beside Documents
// shows that ".." in a name did not climb out.
TEST_P(SaveNames, WritesTheDecodedBytesInsideTheApplicationFolder) {
  const auto& c = GetParam();
  auto result = kalixo::save_local_file({c.dossier, c.fichier, "SGVsbG8gS0FMSVhP", false}, services());
  ASSERT_TRUE(result.ok) << result.error;
  const fs::path expected = docs() / c.expected_relative;
  EXPECT_EQ(result.value.get<std::string>(), expected.string());
  EXPECT_EQ(read_all(expected), "Hello KALIXO");
  EXPECT_FALSE(fs::exists(temp.path() / "x.pdf"));
  EXPECT_TRUE(opened.empty());
}

// The rows trace the sanitiser. An empty folder gets the default folder, and so does a folder that
// is just "..". "../.." becomes "_". A file name with ".." is replaced whole by the default name.
// Each non-ASCII letter, such as "é", becomes one "_", while spaces are kept.
INSTANTIATE_TEST_SUITE_P(Table, SaveNames,
                         ::testing::Values(SaveCase{"KALIXO Nidora Pro", "fiche.pdf", "KALIXO Nidora Pro/fiche.pdf"},
                                           SaveCase{"", "fiche.pdf", "KALIXO/fiche.pdf"},
                                           SaveCase{"Mon App", "../../x.pdf", "Mon App/document-kalixo.pdf"},
                                           SaveCase{"..", "x.pdf", "KALIXO/x.pdf"},
                                           SaveCase{"../..", "x.pdf", "_/x.pdf"},
                                           SaveCase{"Bébé", "sauvegarde é.json", "B_b_/sauvegarde _.json"}));

// A second save under the same name overwrites the first rather than adding a copy, and both saves
// answer the same path.
TEST_F(HostCommands, SavingTwiceReplacesTheFirstFile) {
  auto first = kalixo::save_local_file({"App", "a.csv", "bG9uZ3VlIHZlcnNpb24gcHJlbWnDqHJl", false}, services());
  auto second = kalixo::save_local_file({"App", "a.csv", "Y291cnQ", false}, services());
  ASSERT_TRUE(first.ok && second.ok);
  EXPECT_EQ(first.value, second.value);
  EXPECT_EQ(read_all(docs() / "App" / "a.csv"), "court");
}

// Decoding comes before any folder is made, so the bad "*" leaves Documents/App absent and nothing
// opened, even though opening was asked for.
TEST_F(HostCommands, InvalidBase64WritesNothing) {
  auto result = kalixo::save_local_file({"App", "a.pdf", "SGVsbG8*", true}, services());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Caractère base64 invalide");
  EXPECT_FALSE(fs::exists(docs() / "App"));
  EXPECT_TRUE(opened.empty());
}

// A plain file named App stands where the folder must go. The error is the fixed prefix followed
// by non-empty system text, and the file in the way is left untouched.
TEST_F(HostCommands, FolderThatCannotBeCreatedIsReportedWithTheSystemText) {
  fs::create_directories(docs());
  write_all(docs() / "App", "un fichier à la place du dossier");
  auto blocked = kalixo::save_local_file({"App", "a.pdf", "YQ", false}, services());
  EXPECT_FALSE(blocked.ok);
  EXPECT_TRUE(blocked.error.starts_with("Création dossier impossible : ")) << blocked.error;
  EXPECT_GT(blocked.error.size(), std::string("Création dossier impossible : ").size());
  EXPECT_EQ(read_all(docs() / "App"), "un fichier à la place du dossier");
}

// The target path is a folder, so the write fails with the system's "is a directory" text and the
// requested open is not attempted.
TEST_F(HostCommands, FileThatCannotBeWrittenIsReportedWithTheSystemText) {
  fs::create_directories(docs() / "App" / "a.pdf");  // a folder where the file should go
  auto result = kalixo::save_local_file({"App", "a.pdf", "YQ", true}, services());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Écriture fichier impossible : " + std::make_error_code(std::errc::is_a_directory).message());
  EXPECT_TRUE(opened.empty());
}

// A write that fails half-way (here: the process may not write files past 4 KiB) leaves the file
// it was replacing whole, and no other file behind.
TEST_F(HostCommands, AFailedWriteLeavesThePreviousFileWhole) {
  ASSERT_TRUE(kalixo::save_local_file({"App", "a.pdf", "YW5jaWVu", false}, services()).ok);  // "ancien"
  const std::string big(64 * 1024, 'A');  // Base64 of 48 KiB of zero bits
  // With SIGXFSZ ignored, going past the size limit makes the write fail with "file too large"
  // instead of ending the process. The limit and the signal are both restored before any check, so
  // a failing check cannot leave them lowered.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // 4096 bytes is far below the 48 KiB being written, so the write fails part-way through.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = kalixo::save_local_file({"App", "a.pdf", big, true}, services());
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Écriture fichier impossible : " + std::make_error_code(std::errc::file_too_large).message());
  EXPECT_EQ(read_all(docs() / "App" / "a.pdf"), "ancien");
  // Only a.pdf may remain in the folder, so whatever the failed write created must be gone.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(docs() / "App")) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"a.pdf"});
  EXPECT_TRUE(opened.empty());
}

// The opener's failure after a good save is ignored: the command still succeeds and returns the
// same path it handed to the opener.
TEST_F(HostCommands, OpeningAfterSavingHandsOverThePathAndIgnoresItsFailure) {
  opener_answer = {false, "No such file or directory"};
  auto result = kalixo::save_local_file({"App", "a.pdf", "YQ", true}, services());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(opened, std::vector<std::string>{(docs() / "App" / "a.pdf").string()});
  EXPECT_EQ(result.value.get<std::string>(), opened.front());
}

// fichier is the requested name, saved_as is the file expected below App, and opened says whether
// the opener must receive it.
struct OpenCase {
  const char* fichier;
  const char* saved_as;  // below the application folder
  bool opened;
};

class OpenAfterSaving : public HostCommands, public ::testing::WithParamInterface<OpenCase> {};

// Every kind of file the application writes is opened when asked; any other is saved and left shut.
TEST_P(OpenAfterSaving, OpensOnlyTheKindsTheApplicationWrites) {
  const auto& c = GetParam();
  auto result = kalixo::save_local_file({"App", c.fichier, "YQ", true}, services());
  ASSERT_TRUE(result.ok) << result.error;
  const fs::path saved = docs() / "App" / c.saved_as;
  EXPECT_EQ(result.value.get<std::string>(), saved.string());
  EXPECT_EQ(read_all(saved), "a");
  if (c.opened) {
    EXPECT_EQ(opened, std::vector<std::string>{saved.string()});
  } else {
    EXPECT_TRUE(opened.empty()) << opened.front();
  }
}

// Opening is decided by the last extension, in any case (FICHE.PDF). pdf, csv, json, png and jpg
// are opened; jpeg, executables, scripts, html, shortcuts and txt are not, and neither is
// fiche.pdf.exe. A bare "pdf" has no extension, and ".pdf" is saved as "pdf" and also left shut.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OpenAfterSaving,
    ::testing::Values(OpenCase{"fiche.pdf", "fiche.pdf", true}, OpenCase{"module1-01-12-2026.csv", "module1-01-12-2026.csv", true},
                      OpenCase{"sync-ndr-1.json", "sync-ndr-1.json", true}, OpenCase{"courbe.png", "courbe.png", true},
                      OpenCase{"photo.jpg", "photo.jpg", true}, OpenCase{"FICHE.PDF", "FICHE.PDF", true},
                      OpenCase{"setup.exe", "setup.exe", false}, OpenCase{"lancer.bat", "lancer.bat", false},
                      OpenCase{"script.cmd", "script.cmd", false}, OpenCase{"page.html", "page.html", false},
                      OpenCase{"raccourci.lnk", "raccourci.lnk", false}, OpenCase{"note.txt", "note.txt", false},
                      OpenCase{"fiche.pdf.exe", "fiche.pdf.exe", false}, OpenCase{"photo.jpeg", "photo.jpeg", false},
                      OpenCase{"pdf", "pdf", false}, OpenCase{".pdf", "pdf", false},
                      // A name the sanitiser replaces is saved under the default, a PDF.
                      OpenCase{"../../x.pdf", "document-kalixo.pdf", true}));

struct UrlCase {
  const char* url;
  bool allowed;
};

class ExternalUrl : public HostCommands, public ::testing::WithParamInterface<UrlCase> {};

// On success the answer has a null value, and the exact text sent, unchanged, is what reaches the
// opener.
TEST_P(ExternalUrl, OnlyTheThreePrefixesAreOpenedAsOneArgument) {
  const auto& c = GetParam();
  auto result = kalixo::open_external_url(c.url, services());
  if (c.allowed) {
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.value.is_null());
    EXPECT_EQ(opened, std::vector<std::string>{c.url});
  } else {
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KALIXO est autorisée.");
    EXPECT_TRUE(opened.empty());
  }
}

// A query holding shell characters passes unchanged, since the opener gets one argument and no
// shell. The refused rows show a plain, case-sensitive prefix match: another scheme, upper case,
// no slash after the host, a host that only begins with an allowed one, the bare domain, a leading
// space and an empty text all fail.
INSTANTIATE_TEST_SUITE_P(
    Table, ExternalUrl,
    ::testing::Values(UrlCase{"https://wa.me/242061234567?text=Rappel%20vaccin&x=1", true},
                      UrlCase{"https://wa.me/?text=a&b c;$(id)|\"q\"", true},
                      UrlCase{"https://boutique.kalixo.app/pass", true}, UrlCase{"https://www.kalixo.app/", true},
                      UrlCase{"http://wa.me/242", false}, UrlCase{"HTTPS://WA.ME/242", false},
                      UrlCase{"https://WA.ME/242", false}, UrlCase{"https://wa.me", false},
                      UrlCase{"https://wa.me.evil.example/", false}, UrlCase{"https://kalixo.app/", false},
                      UrlCase{" https://wa.me/242", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"", false}));

// Unlike the open after saving, a failing opener here fails the command, with its text appended to
// a fixed prefix.
TEST_F(HostCommands, AnOpenerThatCannotStartFailsTheCommand) {
  opener_answer = {false, "Permission denied"};
  auto result = kalixo::open_external_url("https://www.kalixo.app/aide", services());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Ouverture externe impossible : Permission denied");
}

// Bridge checks: a bad call is answered with an error and the command does not run.
TEST_F(HostCommands, BridgeRejectsBadCallsBeforeTheCommandRuns) {
  kalixo::CommandRegistry registry;
  kalixo::register_host_commands(registry, services());
  // Each line breaks one rule. In order: a missing argument, a boolean sent as a string, a number
  // for a text, arguments as an array, an empty url, a null url, an unknown command name, no cmd
  // at all, and text that is not JSON.
  const char* bad_calls[] = {
      R"({"cmd":"enregistrer_fichier_local","args":{"dossierApp":"App","nomFichier":"a.pdf","contenuBase64":"YQ"}})",
      R"({"cmd":"enregistrer_fichier_local","args":{"dossierApp":"App","nomFichier":"a.pdf","contenuBase64":"YQ","ouvrirApres":"true"}})",
      R"({"cmd":"enregistrer_fichier_local","args":{"dossierApp":"App","nomFichier":7,"contenuBase64":"YQ","ouvrirApres":true}})",
      R"({"cmd":"enregistrer_fichier_local","args":["App","a.pdf","YQ",true]})",
      R"({"cmd":"ouvrir_url_externe","args":{}})",
      R"({"cmd":"ouvrir_url_externe","args":{"url":null}})",
      R"({"cmd":"ouvrir_url_externes","args":{"url":"https://wa.me/1"}})",
      R"({"args":{"url":"https://wa.me/1"}})",
      R"(ouvrir_url_externe https://wa.me/1)",
  };
  // A refused call answers ok false with a non-empty erreur and no valeur. Nothing was opened and
  // Documents was never created, so no command body ran.
  for (const char* call : bad_calls) {
    auto answer = kalixo::Json::parse(registry.dispatch_line(call));
    EXPECT_EQ(answer["ok"], false) << call;
    EXPECT_TRUE(answer["erreur"].is_string() && !answer["erreur"].get<std::string>().empty()) << call;
    EXPECT_FALSE(answer.contains("valeur")) << call;
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(fs::exists(docs()));

  // A well-formed call through the same registry answers exactly ok plus the saved path, so the
  // refusals above came from the checks and not from a broken registry.
  auto good = kalixo::Json::parse(registry.dispatch_line(
      R"({"cmd":"enregistrer_fichier_local","args":{"dossierApp":"App","nomFichier":"a.txt","contenuBase64":"YQ","ouvrirApres":false}})"));
  EXPECT_EQ(good, (kalixo::Json{{"ok", true}, {"valeur", (docs() / "App" / "a.txt").string()}}));
}

// preparer_impression: the orientation the page asks for goes to the next print, and to that one only.
TEST(PrintPreparation, TheRequestedOrientationGoesToTheNextPrintOnly) {
  using kalixo::PageOrientation;
  // The command writes into this shared PrintPreparation, and take returns the pending orientation
  // and clears it.
  auto preparation = std::make_shared<kalixo::PrintPreparation>();
  kalixo::CommandRegistry registry;
  kalixo::register_print_command(registry, preparation);
  const auto ask = [&registry](const char* orientation) {
    return registry.dispatch_line(std::string(R"({"cmd":"preparer_impression","args":{"orientation":")") + orientation +
                                  R"("}})");
  };

  EXPECT_EQ(preparation->take(), std::nullopt);  // a print nobody prepared keeps the dialog's defaults
  // Each accepted request answers ok with a null value.
  EXPECT_EQ(ask("landscape"), R"({"ok":true,"valeur":null})");
  EXPECT_EQ(preparation->take(), PageOrientation::Landscape);
  EXPECT_EQ(preparation->take(), std::nullopt);

  EXPECT_EQ(ask("landscape"), R"({"ok":true,"valeur":null})");
  EXPECT_EQ(ask("portrait"), R"({"ok":true,"valeur":null})");
  EXPECT_EQ(preparation->take(), PageOrientation::Portrait);  // the latest request wins

  // Anything else is refused and leaves a pending request as it was.
  EXPECT_EQ(ask("portrait"), R"({"ok":true,"valeur":null})");
  // Another word, a capitalised value, an empty text and a leading space are each refused, with
  // the value quoted in the message. These refusals, and the missing argument below, leave the
  // pending portrait in place for take.
  for (const char* refused : {"paysage", "Landscape", "", " portrait"}) {
    auto answer = kalixo::Json::parse(ask(refused));
    EXPECT_EQ(answer["ok"], false) << refused;
    EXPECT_EQ(answer["erreur"], std::string("Orientation d'impression inconnue : « ") + refused +
                                    " » (portrait ou landscape attendu).");
  }
  auto missing = kalixo::Json::parse(registry.dispatch_line(R"({"cmd":"preparer_impression","args":{}})"));
  EXPECT_EQ(missing["ok"], false);
  EXPECT_EQ(preparation->take(), PageOrientation::Portrait);
}

// resultat_impression: how the window's last print dialog was closed, told once.
TEST(PrintPreparation, TheDialogsOutcomeIsToldOnceToThePage) {
  using kalixo::PrintOutcome;
  // record keeps how the latest dialog closed, and resultat_impression reports it once, as
  // "annulee" or "imprimee", and null after that.
  auto preparation = std::make_shared<kalixo::PrintPreparation>();
  kalixo::CommandRegistry registry;
  kalixo::register_print_command(registry, preparation);
  const auto ask = [&registry] { return registry.dispatch_line(R"({"cmd":"resultat_impression","args":{}})"); };

  EXPECT_EQ(ask(), R"({"ok":true,"valeur":null})");  // no dialog closed yet
  preparation->record(PrintOutcome::Cancelled);
  EXPECT_EQ(ask(), R"({"ok":true,"valeur":"annulee"})");
  EXPECT_EQ(ask(), R"({"ok":true,"valeur":null})");  // used up
  preparation->record(PrintOutcome::Cancelled);
  preparation->record(PrintOutcome::Printed);  // the latest dialog counts
  EXPECT_EQ(ask(), R"({"ok":true,"valeur":"imprimee"})");
  preparation->record(PrintOutcome::Printed);
  EXPECT_EQ(preparation->take(), std::nullopt);  // the outcome and the orientation are apart
  EXPECT_EQ(ask(), R"({"ok":true,"valeur":"imprimee"})");
}

// One window per data folder: the desktop's own folder runs under the package identifier (the
// name the desktop entry and the window share); any other folder under a name of its own.
TEST(InstanceId, OneNamePerDataFolder) {
  using kalixo::instance_id_for;
  // The usual folder, also when written with "./", gives the bare identifier. Two other folders
  // give two different names. The same folder gives the same name whether or not a usual folder is
  // known.
  const std::filesystem::path usual = "/home/a/.local/share/com.kalixo.nidora";
  EXPECT_EQ(instance_id_for("com.kalixo.nidora", usual, usual), "com.kalixo.nidora");
  EXPECT_EQ(instance_id_for("com.kalixo.nidora", std::filesystem::path("/home/a/.local/share/./com.kalixo.nidora"), usual),
            "com.kalixo.nidora");
  const auto other = instance_id_for("com.kalixo.nidora", std::filesystem::path("/tmp/t1/com.kalixo.nidora"), usual);
  const auto third = instance_id_for("com.kalixo.nidora", std::filesystem::path("/tmp/t2/com.kalixo.nidora"), usual);
  EXPECT_NE(other, third);
  EXPECT_EQ(other, instance_id_for("com.kalixo.nidora", std::filesystem::path("/tmp/t1/com.kalixo.nidora"), std::nullopt));
  for (const auto& id : {other, third}) {
    // A valid application name: dot-separated elements of letters, digits, "_" and "-", none
    // beginning with a digit, at most 255 characters.
    EXPECT_TRUE(std::regex_match(id, std::regex(R"(com\.kalixo\.nidora\.d[0-9a-f]{16})"))) << id;
  }
  EXPECT_EQ(instance_id_for("com.kalixo.nidora", std::nullopt, usual), "");  // no folder: no single instance
}

// A whole-number argument with bounds (the server's port): only integers inside them reach the
// command; fractions, texts, booleans and out-of-range values are refused before it runs.
TEST(BridgeIntegerArgument, AcceptsOnlyWholeNumbersWithinTheBounds) {
  // One integer argument bounded 0 to 65535; the body records each value that reaches it.
  kalixo::CommandRegistry registry;
  std::vector<std::int64_t> ran;
  registry.add("demarrer", {{"port", kalixo::ArgType::Integer, 0, 65535}},
               [&ran](const kalixo::Json& args) {
                 ran.push_back(args["port"].get<std::int64_t>());
                 return CommandResult::Nothing();
               });
  // Both bounds are accepted (0 and 65535). One past either end, the extreme 64-bit values, any
  // fraction (even 47820.0), a quoted number, a boolean, null and an array are all refused.
  const std::pair<const char*, bool> cases[] = {
      {"0", true},
      {"47820", true},
      {"65535", true},
      {"-1", false},
      {"65536", false},
      {"-9223372036854775808", false},
      {"18446744073709551615", false},
      {"47820.5", false},
      {"47820.0", false},
      {"\"47820\"", false},
      {"true", false},
      {"null", false},
      {"[47820]", false},
  };
  for (auto [port, accepted] : cases) {
    ran.clear();
    const auto answer = kalixo::Json::parse(
        registry.dispatch_line(std::string(R"({"cmd":"demarrer","args":{"port":)") + port + "}}"));
    EXPECT_EQ(answer["ok"], accepted) << port;
    if (accepted) {
      // An accepted port reaches the command as the same integer that was sent.
      EXPECT_EQ(ran, std::vector<std::int64_t>{kalixo::Json::parse(port).get<std::int64_t>()});
    } else {
      EXPECT_TRUE(ran.empty()) << port;
      // A refusal names the offending argument at the end of its message.
      EXPECT_TRUE(answer["erreur"].get<std::string>().ends_with(": port")) << answer;
    }
  }
}

// Where saved files go, from the environment.
struct FolderCase {
  // Each variable is either unset (nullopt) or set, possibly to an empty text.
  std::optional<std::string> userprofile, home, localappdata;
  std::string expected;  // "<cwd>" for the working folder
};

class DocumentsBase : public ::testing::TestWithParam<FolderCase> {};

// USERPROFILE is used first, then HOME, each with Documents appended, and an empty value counts as
// unset. Next comes LOCALAPPDATA itself, with nothing appended. With none of these, the answer is
// the current folder.
TEST_P(DocumentsBase, FollowsProfileThenLocalDataThenWorkingFolder) {
  const auto& c = GetParam();
  kalixo::testing::ScopedEnv env;
  env.set("USERPROFILE", c.userprofile);
  env.set("HOME", c.home);
  env.set("LOCALAPPDATA", c.localappdata);
  const fs::path expected = c.expected == "<cwd>" ? fs::current_path() : fs::path(c.expected);
  EXPECT_EQ(kalixo::platform::documents_base_dir(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentsBase,
    ::testing::Values(FolderCase{"/u/profil", "/home/x", "/u/local", "/u/profil/Documents"},
                      FolderCase{std::nullopt, "/home/x", "/u/local", "/home/x/Documents"},
                      FolderCase{"", "/home/x", std::nullopt, "/home/x/Documents"},
                      FolderCase{std::nullopt, std::nullopt, "/u/local", "/u/local"},
                      FolderCase{std::nullopt, "", "", "<cwd>"}));

// XDG_DATA_HOME counts only when it is an absolute path: empty, "donnees" and "./donnees" fall
// through to HOME plus .local/share. Once HOME is unset as well, with LOCALAPPDATA already
// cleared, there is no folder at all.
TEST(LocalAppData, PrefersLocalAppDataThenXdgThenHome) {
  kalixo::testing::ScopedEnv env;
  env.set("LOCALAPPDATA", "/l");
  env.set("XDG_DATA_HOME", "/x");
  env.set("HOME", "/h");
  EXPECT_EQ(kalixo::platform::local_app_data_dir(), fs::path("/l"));
  env.set("LOCALAPPDATA", std::nullopt);
  EXPECT_EQ(kalixo::platform::local_app_data_dir(), fs::path("/x"));
  for (const char* ignored : {"", "donnees", "./donnees"}) {
    env.set("XDG_DATA_HOME", ignored);
    EXPECT_EQ(kalixo::platform::local_app_data_dir(), fs::path("/h/.local/share")) << ignored;
  }
  env.set("HOME", std::nullopt);
  EXPECT_EQ(kalixo::platform::local_app_data_dir(), std::nullopt);
}

}  // namespace
