#include "feed/accorciamento_stream.h"
#include "feed/conferme_in_ordine.h"
#include "feed/cursore_redis.h"
#include "feed/id_stream.h"
#include "feed/scrittore_cursore.h"
#include "feed/url_redis.h"
#include "support/file_prova.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace quillmere::feed {
namespace {

namespace fs = std::filesystem;

using quillmere::test::leggi_file;
using quillmere::test::scrivi_file;

struct Registro {
    std::vector<std::string> righe;
    CursoreRedis::Log log() {
        return [this](std::string_view r) {
            righe.emplace_back(r);
        };
    }
    bool contiene(const std::string& pezzo) const {
        for (const auto& r : righe) {
            if (r.find(pezzo) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

class CursoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path base = fs::path(dir.path().toStdString());
    PercorsiCursore percorsi{
        base / "locale/Quillmere" / NOME_FILE_CURSORE, base / "temp/Quillmere" / NOME_FILE_CURSORE,
        base / "programma" / NOME_FILE_CURSORE, base / "locale/Brackwell" / NOME_FILE_CURSORE};
    Registro registro;
    TempiCursore tempi{std::chrono::milliseconds(0), std::chrono::milliseconds(60'000),
                       std::chrono::milliseconds(30'000)};
};

TEST(IdStream, ValiditaEConfronto) {
    for (const char* buono :
         {"$", "0-0", "1700000000000-0", "12-345", "18446744073709551615-18446744073709551615"}) {
        EXPECT_TRUE(id_cursore_valido(buono)) << buono;
    }
    // Each half must fit 64 bits: the server refuses longer ones on every read.
    for (const char* cattivo :
         {"", "abc", "1-", "-1", "1-2-3", "+", "1 -2", "١-٢", "18446744073709551616-0",
          "1-18446744073709551616", "99999999999999999999-0", "+1-2", "1-+2"}) {
        EXPECT_FALSE(id_cursore_valido(cattivo)) << cattivo;
    }
    EXPECT_TRUE(id_maggiore("10-0", "9-99"));
    EXPECT_TRUE(id_maggiore("10-2", "10-1"));
    EXPECT_FALSE(id_maggiore("10-1", "10-1"));
    EXPECT_FALSE(id_maggiore("$", "1-0"));
    EXPECT_FALSE(id_maggiore("1-0", "$"));
    EXPECT_FALSE(id_maggiore("99999999999999999999-0", "1-0"));
}

TEST(UrlRedis, Parti) {
    const auto u = analizza_url_redis("rediss://utente:p%40ss:w@redis.esempio.it:6380/3");
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->tls);
    EXPECT_EQ(u->host, "redis.esempio.it");
    EXPECT_EQ(u->porta, 6380);
    EXPECT_EQ(u->utente, "utente");
    EXPECT_EQ(u->password, "p@ss:w");
    EXPECT_EQ(u->database, 3);

    const auto solo_password = analizza_url_redis("redis://:segreto@[::1]");
    ASSERT_TRUE(solo_password);
    EXPECT_EQ(solo_password->host, "::1");
    EXPECT_EQ(solo_password->porta, 6379);
    EXPECT_TRUE(solo_password->utente.empty());
    EXPECT_EQ(solo_password->password, "segreto");
    EXPECT_EQ(analizza_url_redis("redis://h/0?db=2")->database, 2);
    EXPECT_FALSE(analizza_url_redis("redis://h")->password);

    for (const char* cattivo :
         {"http://h", "redis://", "redis://h:0", "redis://h:99999", "redis://h:x", "redis://h/abc",
          "redis://u:%zz@h", "redis://[::1"}) {
        std::string motivo;
        EXPECT_FALSE(analizza_url_redis(cattivo, &motivo)) << cattivo;
        EXPECT_FALSE(motivo.empty());
    }
    // The reason never repeats the credentials.
    std::string motivo;
    EXPECT_FALSE(analizza_url_redis("redis://u:segreto@h:abc", &motivo));
    EXPECT_EQ(motivo.find("segreto"), std::string::npos);
}

TEST(PercorsiCursore, PosizioniPredefinite) {
    QTemporaryDir locale;
    QTemporaryDir runtime; // created 0700, as a runtime folder is
    const QByteArray vecchio_locale = qgetenv("LOCALAPPDATA");
    const QByteArray vecchio_runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("LOCALAPPDATA", locale.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const PercorsiCursore p = percorsi_cursore_predefiniti();
    qputenv("LOCALAPPDATA", vecchio_locale);
    qputenv("XDG_RUNTIME_DIR", vecchio_runtime);
    const fs::path base_locale(locale.path().toStdString());
    EXPECT_EQ(p.primario, base_locale / "Quillmere" / NOME_FILE_CURSORE);
    // Per user: another local user cannot plant a cursor there.
    EXPECT_EQ(*p.alternato,
              fs::path(runtime.path().toStdString()) / "Quillmere" / NOME_FILE_CURSORE);
    EXPECT_EQ(*p.ex_marchio, base_locale / "Brackwell" / NOME_FILE_CURSORE);
    EXPECT_EQ(p.legacy->filename(), NOME_FILE_CURSORE);
}

TEST_F(CursoreTest, LetturaDallaPrimaPosizioneValida) {
    CursoreRedis c(percorsi, registro.log(), tempi);
    EXPECT_EQ(c.leggi(), "$");
    EXPECT_EQ(c.file_corrente(), percorsi.primario);

    scrivi_file(percorsi.primario, "abc");
    scrivi_file(*percorsi.alternato, " 15-2\r\n");
    EXPECT_EQ(c.leggi(), "15-2");
    EXPECT_EQ(c.file_corrente(), *percorsi.alternato);
    EXPECT_TRUE(
        registro.contiene("[redis_subscriber] ultimo_id_redis_lab.txt non valido (\"abc\")."));

    scrivi_file(percorsi.primario, "");
    scrivi_file(*percorsi.alternato, std::string("1-1\0", 4));
    scrivi_file(*percorsi.legacy, std::string(50, '7'));
    EXPECT_EQ(c.leggi(), "$");
    EXPECT_TRUE(registro.contiene("ultimo_id_redis_lab.txt non valido ((vuoto))."));
    EXPECT_TRUE(registro.contiene("non valido (\"" + std::string(40, '7') + "\")."));

    scrivi_file(*percorsi.alternato, "\xff\xfe");
    EXPECT_EQ(c.leggi(), "$");
    EXPECT_TRUE(registro.contiene("[redis_subscriber] lettura " + percorsi.alternato->string() +
                                  " fallita ("));

    // A number the server would refuse for ever is no cursor either.
    scrivi_file(percorsi.primario, "123456789012345678901-0");
    scrivi_file(*percorsi.alternato, "7-7");
    EXPECT_EQ(c.leggi(), "7-7");
    EXPECT_TRUE(registro.contiene("non valido (\"123456789012345678901-0\")."));

    // A folder in place of a cursor file is logged and skipped, never thrown.
    fs::remove(percorsi.primario);
    fs::create_directories(percorsi.primario);
    EXPECT_EQ(c.leggi(), "7-7");
    EXPECT_TRUE(registro.contiene("[redis_subscriber] lettura " + percorsi.primario.string() +
                                  " fallita ("));
}

TEST(VociPerse, ContateDaiNumeriDelloStream) {
    // Stream: 20 entries ever added, 5 left, starting at 16-0.
    const InfoStream info{"16-0", "20-0", 20, 5};
    struct Caso {
        const char* cursore;
        std::optional<std::uint64_t> fino_al_cursore;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> attese;
    };
    const Caso casi[] = {
        {"16-0", std::nullopt, std::nullopt},            // still in the stream
        {"18-0", 18, std::nullopt},                      // after the first entry
        {"3-0", 3, std::make_pair(12u, 12u)},            // count known: exact
        {"15-0", 15, std::nullopt},                      // the last one trimmed
        {"3-0", std::nullopt, std::make_pair(0u, 15u)},  // unknown after a restart
        {"0-0", std::nullopt, std::make_pair(15u, 15u)}, // from the start: all of them
        {"$", std::nullopt, std::nullopt},               // no position
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cursore);
        const auto perse = voci_perse(c.cursore, info, c.fino_al_cursore);
        ASSERT_EQ(perse.has_value(), c.attese.has_value());
        if (perse) {
            EXPECT_EQ(perse->almeno, c.attese->first);
            EXPECT_EQ(perse->al_piu, c.attese->second);
        }
    }
    // An empty stream after a trim of everything.
    EXPECT_EQ(voci_perse("3-0", InfoStream{std::nullopt, "20-0", 20, 0}, 3)->almeno, 17u);
    // Nothing ever taken out: nothing lost, wherever the cursor is.
    EXPECT_FALSE(voci_perse("3-0", InfoStream{"16-0", "20-0", 5, 5}, std::nullopt));
}

TEST(ConfermeInOrdine, IlCursoreNonPassaUnaVoceNonGestita) {
    ConfermeInOrdine c;
    c.riparti("1-0");
    for (const char* id : {"2-0", "3-0", "4-0"}) {
        c.consegnata(id);
    }
    struct Passo {
        const char* azione; // "c" confirm, "s" skipped
        const char* id;
        std::optional<std::string> nuovo;
    };
    const Passo passi[] = {
        {"c", "3-0", std::nullopt}, // 2-0 still waits
        {"s", "5-0", std::nullopt}, // skipped, but after 2-0 and 4-0
        {"c", "9-9", std::nullopt}, // never delivered: ignored
        {"c", "2-0", "3-0"},        {"c", "4-0", "5-0"},
        {"s", "6-0", "6-0"},        {"c", "4-0", std::nullopt}, // twice: nothing more
    };
    for (const auto& p : passi) {
        SCOPED_TRACE(std::string(p.azione) + " " + p.id);
        const auto nuovo = std::string(p.azione) == "c" ? c.conferma(p.id) : c.saltata(p.id);
        EXPECT_EQ(nuovo, p.nuovo);
    }
    EXPECT_EQ(c.confermato(), "6-0");
    EXPECT_EQ(c.in_volo(), 0u);
}

TEST_F(CursoreTest, LoScrittoreRaccoglieGliIdArrivatiDuranteUnaScrittura) {
    CursoreRedis c(percorsi, registro.log(), tempi);
    ScrittoreCursore scrittore(c);
    for (int i = 1; i <= 2000; ++i) {
        scrittore.proponi(std::to_string(i) + "-0");
    }
    EXPECT_TRUE(scrittore.svuota());
    EXPECT_EQ(leggi_file(percorsi.primario), "2000-0");
    // Coalesced: far fewer writes than proposals, the newest always last.
    EXPECT_LT(scrittore.scritture(), 2000u);
    EXPECT_GE(scrittore.scritture(), 1u);

    // The heartbeat writes the newest ID again once the interval has passed.
    fs::remove(percorsi.primario);
    scrittore.ravviva(std::chrono::hours(1));
    EXPECT_TRUE(scrittore.svuota());
    EXPECT_FALSE(fs::exists(percorsi.primario));
    scrittore.ravviva(std::chrono::milliseconds(0));
    EXPECT_TRUE(scrittore.svuota());
    EXPECT_EQ(leggi_file(percorsi.primario), "2000-0");
}

TEST_F(CursoreTest, MigrazioneDaPosizioniVecchie) {
    // At start a missing primary is copied byte for byte from the former brand's file.
    scrivi_file(*percorsi.ex_marchio, "9-9\n");
    scrivi_file(*percorsi.legacy, "5-5");
    CursoreRedis(percorsi, registro.log(), tempi).prepara_all_avvio();
    EXPECT_EQ(leggi_file(percorsi.primario), "9-9\n");
    EXPECT_TRUE(fs::is_directory(percorsi.alternato->parent_path()));

    // When listening starts, a valid legacy cursor fills a missing primary.
    fs::remove(percorsi.primario);
    fs::remove(*percorsi.ex_marchio);
    CursoreRedis c(percorsi, registro.log(), tempi);
    EXPECT_EQ(c.leggi(), "5-5");
    EXPECT_EQ(leggi_file(percorsi.primario), "5-5");
    EXPECT_EQ(c.file_corrente(), percorsi.primario);
    EXPECT_TRUE(registro.contiene("[redis_subscriber] cursore migrato da legacy -> " +
                                  percorsi.primario.string() + " 5-5"));
}

TEST_F(CursoreTest, PrimarioNonScrivibilePassaAllAlternato) {
    // A regular file where the primary's folder should be: no write there can succeed.
    fs::create_directories(base / "locale");
    scrivi_file(base / "locale/Quillmere", "non una cartella");
    CursoreRedis c(percorsi, registro.log(), tempi);
    EXPECT_EQ(c.leggi(), "$");
    EXPECT_TRUE(c.salva("1-1"));
    EXPECT_EQ(c.file_corrente(), *percorsi.alternato);
    EXPECT_EQ(leggi_file(*percorsi.alternato), "1-1");

    // Later writes go to the alternate first, even once the primary could be written again.
    fs::remove(base / "locale/Quillmere");
    EXPECT_TRUE(c.salva("2-0"));
    EXPECT_EQ(leggi_file(*percorsi.alternato), "2-0");
    EXPECT_FALSE(fs::exists(percorsi.primario));

    // The next start reads the primary first.
    scrivi_file(percorsi.primario, "1-9");
    CursoreRedis dopo(percorsi, registro.log(), tempi);
    EXPECT_EQ(dopo.leggi(), "1-9");
    EXPECT_EQ(dopo.file_corrente(), percorsi.primario);

    // An invalid ID is refused and written nowhere.
    EXPECT_FALSE(dopo.salva("x-1"));
    EXPECT_TRUE(registro.contiene("[redis_subscriber] rifiuto salvataggio id non valido: \"x-1\""));
}

TEST_F(CursoreTest, TreFallimentiDelPrimarioRendonoCorrenteLAlternato) {
    // Both locations blocked: every write fails; after three failures of the primary the
    // alternate is current, and the failure lines are rate-limited.
    fs::create_directories(base / "locale");
    fs::create_directories(base / "temp");
    scrivi_file(base / "locale/Quillmere", "x");
    scrivi_file(base / "temp/Quillmere", "x");
    CursoreRedis c(percorsi, registro.log(), tempi);
    EXPECT_FALSE(c.salva("1-1"));
    EXPECT_EQ(c.file_corrente(), percorsi.primario);
    EXPECT_FALSE(c.salva("1-2"));
    EXPECT_EQ(c.fallimenti_consecutivi(), 4);
    EXPECT_EQ(c.file_corrente(), *percorsi.alternato);
    EXPECT_EQ(registro.righe.size(), 1u); // one line in the cooldown
    EXPECT_TRUE(registro.contiene("[redis_subscriber] salvataggio ultimo id fallito dopo "
                                  "retry/fallback: "));

    fs::remove(base / "temp/Quillmere");
    EXPECT_TRUE(c.salva("1-3"));
    EXPECT_EQ(c.fallimenti_consecutivi(), 0);
    EXPECT_EQ(leggi_file(*percorsi.alternato), "1-3");
}

TEST_F(CursoreTest, TemporaneiVecchiRimossi) {
    const fs::path cartella = percorsi.primario.parent_path();
    scrivi_file(cartella / "ultimo_id_vecchio.tmp", "1");
    scrivi_file(cartella / "ultimo_id_recente.tmp", "2");
    scrivi_file(cartella / "altro.tmp", "3");
    const auto adesso = fs::file_time_type::clock::now();
    fs::last_write_time(cartella / "ultimo_id_vecchio.tmp", adesso - std::chrono::seconds(61));
    fs::last_write_time(cartella / "ultimo_id_recente.tmp", adesso - std::chrono::seconds(10));
    fs::last_write_time(cartella / "altro.tmp", adesso - std::chrono::seconds(600));
    CursoreRedis c(percorsi, registro.log(), tempi);
    EXPECT_TRUE(c.salva("3-3"));
    EXPECT_FALSE(fs::exists(cartella / "ultimo_id_vecchio.tmp"));
    EXPECT_TRUE(fs::exists(cartella / "ultimo_id_recente.tmp"));
    EXPECT_TRUE(fs::exists(cartella / "altro.tmp"));
    EXPECT_EQ(leggi_file(percorsi.primario), "3-3");
    // Our own temporary file is gone after the write.
    int temporanei = 0;
    for (const auto& voce : fs::directory_iterator(cartella)) {
        const std::string nome = voce.path().filename().string();
        temporanei += nome.starts_with("ultimo_id_") && nome.ends_with(".tmp") ? 1 : 0;
    }
    EXPECT_EQ(temporanei, 1);
}

} // namespace
} // namespace quillmere::feed
