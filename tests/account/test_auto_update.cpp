// Download and checks of an update package against a real HTTP server on 127.0.0.1.

#include "account/auto_update.h"
#include "account/estrazione_pacchetto.h"
#include "base/versione.h"
#include "pacchetti_test.h"
#include "server_finto.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace fs = std::filesystem;
using namespace quillmere::account;
using namespace quillmere::test;

namespace {

// The body is captured by value, so the handler still has it after the caller's string is gone,
// and any request gets the same bytes.
ServerFinto::Gestore serve(std::string corpo) {
    return [corpo](const httplib::Request&, httplib::Response& res) {
        res.set_content(corpo, "application/zip");
    };
}

// Announces `annunciati` bytes and closes the connection after `inviati`.
ServerFinto::Gestore tronca(std::size_t annunciati, std::size_t inviati) {
    return [=](const httplib::Request&, httplib::Response& res) {
        // httplib calls the content provider after this handler has returned, so the bytes live
        // behind a shared pointer that the provider's lambda keeps alive.
        auto dati = std::make_shared<std::string>(byte_casuali(inviati));
        res.set_content_provider(
            annunciati, "application/zip",
            [dati](std::size_t offset, std::size_t lunghezza, httplib::DataSink& sink) {
                // Returning false ends the response early. With 10000000 bytes announced and
                // 9000000 available, the client has the full length from the headers but the
                // connection closes 1000000 bytes short.
                if (offset >= dati->size()) {
                    return false;
                }
                // httplib asks for what is left of the announced length, which can exceed the
                // data. At offset 0 it asks for 10000000 and n becomes 9000000; at offset 9000000
                // the test above stops the transfer.
                const std::size_t n = std::min(lunghezza, dati->size() - offset);
                sink.write(dati->data() + offset, n);
                return true;
            });
    };
}

// The valid entry that the refusal cases put beside a bad one, so that a missing launcher cannot
// be the reason for the refusal.
const VoceZip LAUNCHER{NOME_LAUNCHER, "#!/bin/sh\n", false, true};

// One row of the refusal table. Rows are filled by position, so the field order matters; the last
// two fields have defaults, which lets a row stop at atteso.
struct CasoRifiuto {
    const char* nome;
    // Built once: archives carry the time they were written.
    std::string corpo;
    // The digest the service publishes for the body (empty: the body's own).
    std::function<std::string(const std::string& corpo)> digest;
    std::string atteso; // part of the message
    // When true, the digest of corpo is also entered among the hashes of known corrupted packages.
    bool digest_corrotto = false;
    ServerFinto::Gestore gestore = {}; // instead of serving `corpo`
};

// A package of the next build unless the entries carry a marker of their own.
std::string corpo_zip(std::vector<VoceZip> voci) {
    const bool con_marcatore = std::any_of(voci.begin(), voci.end(), [](const VoceZip& v) {
        return v.nome.find(MARCATORE_INSTALLATA) != std::string::npos;
    });
    if (!con_marcatore) {
        voci.push_back(marcatore_build(quillmere::VERSIONE_LAB + 1));
    }
    return zip_in_memoria(std::move(voci));
}

// A link by its mode bits in an entry that says another system made it.
VoceZip collegamento_da(int sistema) {
    return {"_internal/link", "/etc/passwd", true, false, sistema};
}

class AutoUpdateTest : public ::testing::Test {
protected:
    // An invalid folder has an empty path, which would turn pacchetto() into a relative p.zip in
    // the working directory. The fatal failure keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(cartella_.isValid()); }
    fs::path pacchetto() const { return fs::path(cartella_.path().toStdString()) / "p.zip"; }

    // Runs the download; the error text, empty on success.
    std::string scarica(const ServerFinto& server, ControlliPacchetto controlli,
                        const RichiestaAnnullo& annulla = {}, int* blocchi = nullptr) {
        try {
            scarica_e_verifica(
                server.url() + "/Quillmere.zip", pacchetto(), controlli,
                [blocchi](const ProgressoDownload&) {
                    if (blocchi) {
                        ++*blocchi;
                    }
                },
                annulla);
        } catch (const ErroreAggiornamento& e) {
            return e.what();
        }
        return {};
    }

    QTemporaryDir cartella_;
};

} // namespace

TEST(CacheBust, RemovesUnderscoreAndCbKeepsTheRestAndAddsTheTime) {
    // Taken before and after the call because the clock may tick in between: if the call runs from
    // second 100 into 101, either value is accepted.
    const auto prima = QDateTime::currentSecsSinceEpoch();
    const QUrl url(QString::fromStdString(
        _url_con_cache_bust("https://h.example:8443/d/Quillmere.zip?_=123&a=1&cb=x&vuoto=&"
                            "spazio=a%20b#frammento")));
    const auto dopo = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "h.example");
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.path(), "/d/Quillmere.zip");
    EXPECT_EQ(url.fragment(), "frammento");
    // The encoded text is compared, not the parsed items, to pin the order and the spelling: a=1
    // stays first, the empty vuoto= survives, a%20b comes back as a+b, and the new time goes last.
    EXPECT_TRUE(url.query(QUrl::FullyEncoded).startsWith("a=1&vuoto=&spazio=a+b&_="))
        << url.query(QUrl::FullyEncoded).toStdString();
    const QUrlQuery query(url);
    EXPECT_FALSE(query.hasQueryItem("cb"));
    // Exactly one value proves that the old _=123 was replaced and not merely joined by a second
    // one; queryItemValue() below would return just the first.
    ASSERT_EQ(query.allQueryItemValues("_").size(), 1);
    // Text that is not a number converts to 0, which then fails the lower bound.
    const auto tempo = query.queryItemValue("_").toLongLong();
    EXPECT_GE(tempo, prima);
    EXPECT_LE(tempo, dopo);

    // An address with no query at all must gain one, with its path unchanged.
    const QUrl semplice(QString::fromStdString(_url_con_cache_bust("http://127.0.0.1:9/p.zip")));
    EXPECT_TRUE(QUrlQuery(semplice).hasQueryItem("_"));
    EXPECT_EQ(semplice.path(), "/p.zip");
}

TEST(NomiVoci, OnlyNamesThatStayInsideTheStagingFolder) {
    const std::vector<std::pair<const char*, bool>> casi = {
        {"Quillmere.exe", true},
        {"_internal/a/b.dll", true},
        {"Quillmere/_internal/", true},
        {"a..b/c", true},
        {"./x", true},
        {"../x.dll", false},
        {"..\\x.dll", false},
        {"_internal/../../x", false},
        {"a/..", false},
        {"/etc/passwd", false},
        {"\\x.dll", false},
        {"C:/x.dll", false},
        {"C:x.dll", false},
        {"file.txt:flusso", false},
        {"", false},
    };
    for (const auto& [nome, sicuro] : casi) {
        EXPECT_EQ(nome_voce_sicuro(nome), sicuro) << nome;
    }
}

TEST_F(AutoUpdateTest, EveryRefusalHasItsTextAndDeletesThePackage) {
    const std::string buono = corpo_zip({LAUNCHER});
    const std::vector<CasoRifiuto> casi = {
        {"troppo piccolo", byte_casuali(4 * 1024 * 1024), nullptr,
         "Il file scaricato risulta troppo piccolo (4194304 byte): probabile errore del server, "
         "non e' stato applicato nulla."},
        {"incompleto", "", nullptr,
         "Download incompleto: ricevuti 9000000 byte su 10000000 attesi. Aggiornamento non "
         "applicato; riprova.",
         false, tronca(10000000, 9000000)},
        {"noto corrotto", buono, nullptr,
         "Il file sul server e' una build nota come corrotta. Ricarica Quillmere.zip completo "
         "dal pannello admin.",
         true},
        {"digest diverso", buono, [](const std::string&) { return std::string(64, 'a'); },
         "Verifica del pacchetto non riuscita: l'impronta SHA-256 non corrisponde"},
        {"digest mancante", buono, [](const std::string&) { return std::string(); },
         "Verifica del pacchetto non riuscita"},
        {"non zip", byte_casuali(5500000), nullptr,
         "Il file scaricato non e' un pacchetto zip valido. L'amministratore deve caricare sul "
         "sito il pacchetto cartella Quillmere.zip"},
        {"risale", corpo_zip({LAUNCHER, {"../x.dll", "x"}}), nullptr,
         "\"../x.dll\" finirebbe fuori dalla cartella di installazione"},
        {"risale con barre rovesce", corpo_zip({LAUNCHER, {"_internal\\..\\..\\x.dll", "x"}}),
         nullptr, "finirebbe fuori dalla cartella di installazione"},
        {"assoluto", corpo_zip({LAUNCHER, {"/tmp/x.dll", "x"}}), nullptr,
         "\"/tmp/x.dll\" finirebbe fuori"},
        {"lettera di unita'", corpo_zip({LAUNCHER, {"C:/x.dll", "x"}}), nullptr,
         "\"C:/x.dll\" finirebbe fuori"},
        {"collegamento", corpo_zip({LAUNCHER, {"_internal/link", "/etc/passwd", true}}), nullptr,
         "\"_internal/link\" e' un collegamento simbolico"},
        {"collegamento fatto su VMS", corpo_zip({LAUNCHER, collegamento_da(2)}), nullptr,
         "\"_internal/link\" e' un collegamento simbolico"},
        {"collegamento fatto su Atari", corpo_zip({LAUNCHER, collegamento_da(5)}), nullptr,
         "\"_internal/link\" e' un collegamento simbolico"},
        {"collegamento fatto su BeOS", corpo_zip({LAUNCHER, collegamento_da(16)}), nullptr,
         "\"_internal/link\" e' un collegamento simbolico"},
        {"launcher soltanto", zip_in_memoria({LAUNCHER}, 5500000), nullptr,
         "manca il contrassegno della build (_internal/.quillmere-installata)"},
        {"launcher vuoto", corpo_zip({{NOME_LAUNCHER, "", false, true}}), nullptr,
         std::string(NOME_LAUNCHER) + " e' vuoto."},
        {"stessa build", corpo_zip({LAUNCHER, marcatore_build(quillmere::VERSIONE_LAB)}), nullptr,
         "Il pacchetto contiene la build " + std::to_string(quillmere::VERSIONE_LAB) +
             ", non piu' recente di quella in uso"},
        {"build precedente", corpo_zip({LAUNCHER, marcatore_build(quillmere::VERSIONE_LAB - 1)}),
         nullptr, "non piu' recente di quella in uso"},
        {"contrassegno senza build",
         corpo_zip({LAUNCHER, {"_internal/.quillmere-installata", "Quillmere\n"}}), nullptr,
         "manca il contrassegno della build"},
        {"voce fuori dalla cartella radice",
         corpo_zip({{std::string("Quillmere/") + NOME_LAUNCHER, "x", false, true},
                    marcatore_build(quillmere::VERSIONE_LAB + 1, "Quillmere/"),
                    {"altro.txt", "x"}}),
         nullptr, "\"altro.txt\" e' fuori dalla cartella Quillmere/"},
        {"senza launcher", corpo_zip({{"_internal/x.dll", "x"}}), nullptr,
         std::string("Lo zip di aggiornamento non contiene ") + NOME_LAUNCHER +
             ": pacchetto non valido."},
        {"launcher troppo in basso", corpo_zip({{std::string("a/b/") + NOME_LAUNCHER, "x"}}),
         nullptr, "non contiene"},
        {"HTTP 404", "", nullptr, "Scaricamento non riuscito: HTTP 404", false,
         [](const httplib::Request&, httplib::Response& res) {
             res.status = 404;
             res.set_content(byte_casuali(6000000), "text/html");
         }},
    };
    for (const CasoRifiuto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        ServerFinto server(caso.gestore ? caso.gestore : serve(caso.corpo));
        // The digest the service would publish: the one of what the server sends.
        ControlliPacchetto controlli;
        controlli.sha256_atteso = caso.digest ? caso.digest(caso.corpo) : sha256_di(caso.corpo);
        if (caso.digest_corrotto) {
            controlli.hash_corrotti.insert(sha256_di(caso.corpo));
        }
        const std::string errore = scarica(server, controlli);
        EXPECT_NE(errore.find(caso.atteso), std::string::npos) << errore;
        EXPECT_FALSE(fs::exists(pacchetto()));
    }
}

TEST_F(AutoUpdateTest, AcceptedPackagesWithTheLauncherAtTheRootOrInItsRootFolder) {
    for (const std::string& launcher :
         {std::string(NOME_LAUNCHER), std::string("Quillmere/") + NOME_LAUNCHER}) {
        SCOPED_TRACE(launcher);
        const std::string radice = launcher == NOME_LAUNCHER ? "" : "Quillmere/";
        const std::string corpo = corpo_zip(
            {{launcher, "x", false, true}, marcatore_build(quillmere::VERSIONE_LAB + 1, radice)});
        ServerFinto server(serve(corpo));
        ControlliPacchetto controlli;
        controlli.sha256_atteso = sha256_di(corpo);
        int blocchi = 0;
        EXPECT_EQ(scarica(server, controlli, {}, &blocchi), "");
        EXPECT_TRUE(leggi_file(pacchetto()) == corpo);
        // Blocks of 256 KiB, each reported.
        EXPECT_EQ(blocchi, static_cast<int>((corpo.size() + DIMENSIONE_BLOCCO_BYTES - 1) /
                                            DIMENSIONE_BLOCCO_BYTES));
        const auto ricevute = server.ricevute();
        ASSERT_EQ(ricevute.size(), 1u);
        const auto& intestazioni = ricevute[0].intestazioni;
        EXPECT_EQ(intestazioni.find("User-Agent")->second, "Quillmere-AutoUpdate");
        EXPECT_EQ(intestazioni.find("Cache-Control")->second, "no-cache");
        EXPECT_EQ(intestazioni.find("Pragma")->second, "no-cache");
    }
}

TEST_F(AutoUpdateTest, CancelBetweenBlocksDeletesThePartialFile) {
    const std::string corpo = corpo_zip({LAUNCHER});
    ServerFinto server(serve(corpo));
    ControlliPacchetto controlli;
    controlli.sha256_atteso = sha256_di(corpo);
    int blocchi = 0;
    // The same counter is raised by the progress callback and read by the cancel callback. After
    // the second report the condition becomes true and no third block may be reported, so the body
    // has to be longer than two blocks (512 KiB).
    const std::string errore = scarica(
        server, controlli, [&blocchi] { return blocchi >= 2; }, &blocchi);
    EXPECT_EQ(errore, "Aggiornamento annullato.");
    EXPECT_EQ(blocchi, 2);
    EXPECT_FALSE(fs::exists(pacchetto()));
}

TEST(AutoUpdateSviluppo, OutsideAnInstalledBuildNothingIsDownloaded) {
    EXPECT_FALSE(app_e_compilata());
    EXPECT_FALSE(percorso_exe_corrente().has_value());
    EXPECT_FALSE(percorso_aggiornamento_pendente().has_value());
    EXPECT_FALSE(riprendi_aggiornamento_pendente_e_esci());
    // The digest has the usual 64 characters, so the refusal has to come from the check on the
    // build and not from a malformed argument.
    try {
        scarica_nuova_versione("http://127.0.0.1:9/p.zip", std::string(64, 'a'));
        FAIL() << "scaricato fuori da una build installata";
    } catch (const ErroreAggiornamento& e) {
        EXPECT_STREQ(e.what(),
                     "L'aggiornamento automatico e' disponibile solo per l'app compilata.");
    }
}

TEST(PercorsiAggiornamento, NamesFollowTheLauncherAndTheFoldersThatCanBeWritten) {
    QTemporaryDir cartella;
    const fs::path radice = cartella.path().toStdString();
    const fs::path app = radice / "app";
    // Only the launcher's folder is created. The data folder does not exist yet, and the package
    // is still expected under it; the launcher file itself is never created either.
    fs::create_directories(app);
    const PercorsiAggiornamento p =
        calcola_percorsi_aggiornamento(app / "Quillmere", radice / "dati" / "Quillmere");
    const fs::path updates = radice / "dati" / "Quillmere" / "updates";
    EXPECT_EQ(p.stem, "Quillmere");
    EXPECT_EQ(p.pacchetto, updates / "Quillmere_nuovo.zip");
    EXPECT_EQ(p.lavoro, app);
    EXPECT_EQ(p.lock, app / "Quillmere_update.lockdir");
    EXPECT_EQ(p.staging, app / "Quillmere_update_staging");
    EXPECT_EQ(p.log_fallimento, app / "Quillmere_aggiornamento_bloccato.txt");
    EXPECT_EQ(p.script_vecchio, app / ".Quillmere_update.bat");
    // Vector equality also fixes the order: the data folder comes first, then the names beside the
    // launcher.
    EXPECT_EQ(p.candidati_pendenti,
              (std::vector<fs::path>{updates / "Quillmere_nuovo.zip", app / "Quillmere_nuovo.zip",
                                     app / "Quillmere_nuovo.tmp", app / ".Quillmere_nuovo.tmp"}));
    // The write tests leave nothing behind.
    EXPECT_FALSE(fs::exists(updates / ".write_test"));
    EXPECT_FALSE(fs::exists(app / ".quillmere_write_test"));

    // Without a data folder the package stays beside the launcher.
    EXPECT_EQ(calcola_percorsi_aggiornamento(app / "Quillmere", std::nullopt).pacchetto,
              app / "Quillmere_nuovo.zip");
}

namespace {

// An https server on 127.0.0.1 with a certificate of its folder, trusted through its file.
class ServerHttps final {
public:
    ServerHttps(const fs::path& cartella, ServerFinto::Gestore gestore) {
        fs::create_directories(cartella);
        certificato_ = (cartella / "cert.pem").string();
        const std::string chiave = (cartella / "chiave.pem").string();
        // Servers in one folder share one certificate.
        QProcess openssl;
        if (!fs::exists(certificato_)) {
            openssl.start(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                           "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                           QString::fromStdString(chiave), "-out",
                           QString::fromStdString(certificato_), "-days", "2", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
                ADD_FAILURE() << "openssl: " << openssl.readAllStandardError().toStdString();
                return;
            }
        }
        server_ = std::make_unique<httplib::SSLServer>(certificato_.c_str(), chiave.c_str());
        server_->Get(".*", std::move(gestore));
        porta_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) {
            std::this_thread::yield();
        }
    }
    ~ServerHttps() {
        if (server_) {
            server_->stop();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    ServerHttps(const ServerHttps&) = delete;
    ServerHttps& operator=(const ServerHttps&) = delete;

    std::string url() const { return "https://127.0.0.1:" + std::to_string(porta_); }
    const std::string& certificato() const { return certificato_; }

private:
    std::string certificato_;
    std::unique_ptr<httplib::SSLServer> server_;
    int porta_ = 0;
    std::thread thread_;
};

ServerFinto::Gestore rimanda(std::string destinazione) {
    return [destinazione](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(destinazione);
    };
}

} // namespace

TEST_F(AutoUpdateTest, AnHttpsDownloadIsNeverFollowedToPlainHttp) {
    const std::string corpo = corpo_zip({LAUNCHER});
    ServerFinto in_chiaro(serve(corpo));
    const fs::path radice = cartella_.path().toStdString();
    ServerHttps verso_http(radice / "a", rimanda(in_chiaro.url() + "/Quillmere.zip"));
    try {
        scarica_in_file(verso_http.url() + "/Quillmere.zip", pacchetto(), {}, {},
                        {MASSIMO_PACCHETTO_BYTES, verso_http.certificato()});
        ADD_FAILURE() << "seguito un rimando da https a http";
    } catch (const ErroreAggiornamento& e) {
        EXPECT_STREQ(e.what(), "Scaricamento non riuscito: il server ha rimandato a un indirizzo "
                               "non protetto (http), rifiutato.");
    }
    EXPECT_TRUE(in_chiaro.ricevute().empty());
    EXPECT_FALSE(fs::exists(pacchetto()));

    // A redirect within https is still followed.
    ServerHttps diretto(radice / "b", serve(corpo));
    ServerHttps verso_https(radice / "b", rimanda(diretto.url() + "/Quillmere.zip"));
    EXPECT_EQ(scarica_in_file(verso_https.url() + "/x", pacchetto(), {}, {},
                              {MASSIMO_PACCHETTO_BYTES, diretto.certificato()})
                  .scritti,
              corpo.size());
}

TEST_F(AutoUpdateTest, APackageLargerThanTheBoundIsCutOffWhetherAnnouncedOrNot) {
    constexpr std::uint64_t LIMITE = 1024 * 1024;
    const std::string corpo = byte_casuali(3 * LIMITE);
    // Announced with its length, then sent without one (chunked).
    ServerFinto annunciato(serve(corpo));
    ServerFinto senza_lunghezza([corpo](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/zip", [corpo](std::size_t offset, httplib::DataSink& sink) {
                if (offset < corpo.size()) {
                    sink.write(corpo.data() + offset,
                               std::min<std::size_t>(65536, corpo.size() - offset));
                } else {
                    sink.done();
                }
                return true;
            });
    });
    for (const ServerFinto* server : {&annunciato, &senza_lunghezza}) {
        std::uint64_t massimo_visto = 0;
        try {
            scarica_in_file(server->url() + "/p.zip", pacchetto(),
                            [&](const ProgressoDownload& p) { massimo_visto = p.scaricato; }, {},
                            {LIMITE, {}});
            ADD_FAILURE() << "scaricato oltre il limite";
        } catch (const ErroreAggiornamento& e) {
            EXPECT_STREQ(e.what(), "Scaricamento non riuscito: il pacchetto supera 1 MiB");
        }
        EXPECT_LE(massimo_visto, LIMITE);
        EXPECT_FALSE(fs::exists(pacchetto()));
    }
}

namespace {

class EstrazioneTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cartella_.isValid()); }
    fs::path radice() const { return fs::path(cartella_.path().toStdString()); }
    fs::path staging() const { return radice() / "staging"; }

    // Unpacks `voci` (with a launcher and the next build's marker) under `massimo`; the error
    // text, empty on success. `dopo` may alter the archive first.
    std::string estrai(std::vector<VoceZip> voci, std::uint64_t massimo = MASSIMO_ESTRATTO_BYTES,
                       const std::function<void(const fs::path&)>& dopo = {}) {
        voci.push_back(LAUNCHER);
        voci.push_back(marcatore_build(quillmere::VERSIONE_LAB + 1));
        const fs::path zip = radice() / "p.zip";
        EXPECT_TRUE(scrivi_zip(zip, voci));
        if (dopo) {
            dopo(zip);
        }
        try {
            estrai_pacchetto(zip, staging(), NOME_LAUNCHER, quillmere::VERSIONE_LAB, massimo);
        } catch (const ErroreAggiornamento& e) {
            return e.what();
        }
        return {};
    }

    QTemporaryDir cartella_;
};

} // namespace

TEST_F(EstrazioneTest, BytesReallyWrittenAreBoundedWhateverTheArchiveDeclares) {
    constexpr std::uint64_t LIMITE = 1024 * 1024;
    // A bomb: 3 MiB of zeros that compress to a few kilobytes.
    const VoceZip bomba{"_internal/zeri.bin", std::string(3 * LIMITE, '\0'), false, false, 3, true};
    EXPECT_NE(estrai({bomba}, LIMITE).find("estratto occupa piu' di 1 MiB"), std::string::npos);
    EXPECT_FALSE(fs::exists(staging()));

    // Honest entries that are too many together.
    EXPECT_NE(estrai({{"_internal/a.bin", byte_casuali(600000)},
                      {"_internal/b.bin", byte_casuali(600000, 2)}},
                     LIMITE)
                  .find("piu' di 1 MiB"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(staging()));

    // An entry that declares 1 000 bytes and holds 3 MiB stops at what it declared.
    const std::string bugia = estrai({bomba}, MASSIMO_ESTRATTO_BYTES, [](const fs::path& zip) {
        ASSERT_TRUE(dichiara_dimensione(zip, "_internal/zeri.bin", 1000));
    });
    EXPECT_NE(bugia.find("\"_internal/zeri.bin\" e' piu' grande di quanto dichiara"),
              std::string::npos)
        << bugia;
    EXPECT_FALSE(fs::exists(staging()));

    // Within the bound everything is written.
    EXPECT_EQ(estrai({bomba}, 4 * LIMITE), "");
    EXPECT_EQ(fs::file_size(staging() / "_internal" / "zeri.bin"), 3 * LIMITE);
}

TEST_F(EstrazioneTest, OnlyPlainFilesWithSafeModesAndTheTreeMustHaveItsShape) {
    ASSERT_EQ(estrai({{"_internal/setuid", "x", false, false, 3, false, 0104777},
                      {"_internal/dati.txt", "d", false, false, 0, false, 0}}),
              "");
    using P = fs::perms;
    const auto modo = [](const fs::path& f) {
        return fs::status(f).permissions();
    };
    EXPECT_EQ(modo(staging() / NOME_LAUNCHER) & P::owner_exec, P::owner_exec);
    // Execute bits kept, set-id and others' write never.
    EXPECT_EQ(modo(staging() / "_internal" / "setuid"), P(0755));
    EXPECT_EQ(modo(staging() / "_internal" / "dati.txt"), P(0644));

    // A link made "on BeOS" is refused here too, not written.
    EXPECT_NE(estrai({collegamento_da(16)}).find("collegamento simbolico"), std::string::npos);
    EXPECT_FALSE(fs::exists(staging()));

    // What is unpacked must be an installation of a later build with a launcher.
    const fs::path zip = radice() / "forma.zip";
    for (const auto& [voci, atteso] : std::vector<std::pair<std::vector<VoceZip>, std::string>>{
             {{{NOME_LAUNCHER, "", false, true}, marcatore_build(quillmere::VERSIONE_LAB + 1)},
              "e' vuoto o manca"},
             {{LAUNCHER}, "non e' un'installazione di una build piu' recente"},
             {{LAUNCHER, marcatore_build(quillmere::VERSIONE_LAB)}, "build piu' recente"}}) {
        ASSERT_TRUE(scrivi_zip(zip, voci));
        try {
            estrai_pacchetto(zip, staging(), NOME_LAUNCHER, quillmere::VERSIONE_LAB);
            ADD_FAILURE() << "estratto: " << atteso;
        } catch (const ErroreAggiornamento& e) {
            EXPECT_NE(std::string(e.what()).find(atteso), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(staging()));
    }
}
