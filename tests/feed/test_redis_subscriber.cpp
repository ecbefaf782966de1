#include "feed/redis_subscriber.h"
#include "proxy_tcp_test.h"
#include "support/server_redis_test.h"
#include "supporto_feed.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include <QProcess>
#include <QTemporaryDir>

namespace quillmere::feed {
namespace {

using namespace std::chrono_literals;
using test::RegistroLog;

struct Ricevuto {
    std::string id;
    bool recupero;
    Surebet messaggio;
};

class SubscriberTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.avviato()); }

    std::unique_ptr<RedisSubscriber> nuovo_subscriber(const std::string& url) {
        auto s = std::make_unique<RedisSubscriber>(test::impostazioni_veloci(cartella(), registro));
        s->configura_redis_url(url);
        return s;
    }
    std::filesystem::path cartella() const {
        return std::filesystem::path(dir.path().toStdString());
    }
    std::filesystem::path primario() const { return cartella() / "primario" / NOME_FILE_CURSORE; }

    // Listens until `basta` says so (asked before every read), or 400 reads at most.
    std::vector<Ricevuto> ascolta(RedisSubscriber& s, const std::function<bool(int)>& basta) {
        std::vector<Ricevuto> ricevuti;
        int letture = 0;
        s.ascolta(
            [&](Surebet m, const std::string& id, bool recupero) {
                ricevuti.push_back({id, recupero, std::move(m)});
            },
            100, [&] { return basta(static_cast<int>(ricevuti.size())) || ++letture > 400; },
            [&](const std::string& testo) { auth.push_back(testo); });
        return ricevuti;
    }

    std::vector<std::string> pubblica_n(int n, int da = 0) {
        auto c = test::apri_client(server.url());
        std::vector<std::string> ids;
        for (int i = da; i < da + n; ++i) {
            ids.push_back(
                test::pubblica(*c, R"({"id":"sb-)" + std::to_string(i) +
                                       R"(","gambe":[{"bookmaker":"snai","quota":2.1}]})"));
        }
        return ids;
    }

    QTemporaryDir dir;
    quillmere::test::ServerRedisTest server;
    RegistroLog registro;
    std::vector<std::string> auth;
};

TEST_F(SubscriberTest, SnapshotOrdinatoEValoriScartati) {
    server.cli({"HSET", NOME_HASH_ATTIVE, "a", R"({"id":"a","gambe":[1],"timestamp":10})", "b",
                R"({"gambe":[1],"timestamp":"30"})", "c", "non json", "d", "[1]", "e",
                R"({"gambe":[],"timestamp":99})", "f", R"({"id":"f","timestamp":98})", "g",
                R"({"gambe":[1],"timestamp":"mai"})", "h",
                R"({"id":"proprio","gambe":[1],"timestamp":20.5})"});
    auto s = nuovo_subscriber(server.url());
    ASSERT_TRUE(s->verifica_connessione());
    const auto lista = s->leggi_surebet_attive();
    std::vector<std::string> ids;
    for (const auto& sb : lista) {
        ids.push_back(sb.at("id").get<std::string>());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "proprio", "a", "g"}));
    EXPECT_TRUE(registro.contiene("[redis_subscriber] snapshot \"c\" scartato: "));
    EXPECT_EQ(registro.conta("scartato"), 1);

    // Without a URL: nothing, and no attempt.
    s->configura_redis_url("   ");
    EXPECT_FALSE(s->redis_attivo());
    EXPECT_FALSE(s->verifica_connessione());
    EXPECT_TRUE(s->leggi_surebet_attive().empty());
}

TEST_F(SubscriberTest, PrimoAvvioSenzaCursoreNonRiproduce) {
    const auto ids = pubblica_n(50);
    auto s = nuovo_subscriber(server.url());
    int controlli = 0;
    const auto ricevuti = ascolta(*s, [&](int) { return ++controlli > 2; });
    EXPECT_TRUE(ricevuti.empty());
    EXPECT_EQ(test::leggi_file(primario()), ids.back());
    EXPECT_TRUE(registro.contiene(
        "[redis_subscriber] in ascolto su 'surebet:eventi' a partire da id=" + ids.back() +
        " (cursore=" + primario().string() + ")..."));
    EXPECT_TRUE(
        registro.contiene("[redis_subscriber] arresto richiesto, esco dal loop di ascolto."));
}

TEST_F(SubscriberTest, RipartenzaVentiIndietroConRecupero) {
    const auto ids = pubblica_n(50);
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << ids[29];
    auto s = nuovo_subscriber(server.url());
    std::vector<std::string> nuovi;
    const auto ricevuti = ascolta(*s, [&](int n) {
        if (n == 20 && nuovi.empty()) {
            nuovi = pubblica_n(3, 50);
        }
        return n >= 23;
    });
    ASSERT_EQ(ricevuti.size(), 23u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ricevuti[i].id, ids[30 + i]);
        EXPECT_TRUE(ricevuti[i].recupero) << i;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ricevuti[20 + i].id, nuovi[i]);
        EXPECT_FALSE(ricevuti[20 + i].recupero) << i;
    }
    EXPECT_EQ(ricevuti[0].messaggio.at("id"), "sb-30");
    EXPECT_TRUE(registro.contiene("[redis_subscriber] arretrato da riprodurre: cursore=" + ids[29] +
                                  " tip=" + ids[49] +
                                  " (questi eventi saranno silenziosi, niente audio/browser)"));
    EXPECT_EQ(test::leggi_file(primario()), nuovi.back());
}

TEST_F(SubscriberTest, StreamSvuotatoConCursoreZeroTuttoInDiretta) {
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << "0-0";
    auto s = nuovo_subscriber(server.url());
    std::vector<std::string> ids;
    const auto ricevuti = ascolta(*s, [&](int n) {
        if (ids.empty()) {
            ids = pubblica_n(2);
        }
        return n >= 2;
    });
    ASSERT_EQ(ricevuti.size(), 2u);
    EXPECT_FALSE(ricevuti[0].recupero);
    EXPECT_FALSE(ricevuti[1].recupero);
}

TEST_F(SubscriberTest, PayloadNonValidoScartatoEConfermato) {
    auto c = test::apri_client(server.url());
    const std::string primo = test::pubblica(*c, R"({"id":"uno","gambe":[]})");
    std::vector<std::string> cattivi{test::pubblica(*c, "non json"),
                                     test::pubblica(*c, R"({"id":"x"})", "altro"),
                                     test::pubblica(*c, "[1,2]")};
    const std::string ultimo = test::pubblica(*c, R"({"tipo":"rimozione"})");
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << "0-0";
    auto s = nuovo_subscriber(server.url());
    const auto ricevuti = ascolta(*s, [](int n) { return n >= 2; });
    ASSERT_EQ(ricevuti.size(), 2u);
    EXPECT_EQ(ricevuti[0].id, primo);
    EXPECT_EQ(ricevuti[1].id, ultimo);
    EXPECT_EQ(chiave_riga(ricevuti[1].messaggio, ricevuti[1].id), ultimo);
    for (const auto& id : cattivi) {
        EXPECT_TRUE(registro.contiene("[redis_subscriber] evento " + id +
                                      " scartato (payload non valido): "))
            << id;
    }
    EXPECT_EQ(test::leggi_file(primario()), ultimo);

    // Confirmed: a restart delivers none of them again.
    const std::string dopo = test::pubblica(*c, "ancora non json");
    auto di_nuovo = nuovo_subscriber(server.url());
    int controlli = 0;
    EXPECT_TRUE(ascolta(*di_nuovo, [&](int) { return ++controlli > 2; }).empty());
    EXPECT_EQ(test::leggi_file(primario()), dopo);
}

TEST_F(SubscriberTest, PausaDelServerRecuperataDalWatchdog) {
    const auto prima = pubblica_n(3);
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << "0-0";
    auto s = nuovo_subscriber(server.url());
    std::thread pubblicatore;
    std::vector<std::string> dopo;
    auto pausa = test::apri_client(server.url());
    const auto ricevuti = ascolta(*s, [&](int n) {
        if (n == 3 && !pubblicatore.joinable()) {
            pausa->comando({"CLIENT", "PAUSE", "2500", "ALL"});
            // Held back by the pause, like every command until it ends.
            pubblicatore = std::thread([&] { dopo = pubblica_n(3, 3); });
        }
        return n >= 6;
    });
    pubblicatore.join();
    ASSERT_EQ(ricevuti.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ricevuti[i].id, prima[i]);
        EXPECT_EQ(ricevuti[3 + i].id, dopo[i]);
    }
    EXPECT_TRUE(registro.contiene("[redis_subscriber] watchdog riconnessione (resume id=" +
                                  prima[2] + "): XREAD non tornato entro 1s (block=100ms)"));
}

TEST_F(SubscriberTest, ServerRiavviatoDuranteLoStream) {
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << "0-0";
    const auto prima = pubblica_n(3);
    auto s = nuovo_subscriber(server.url());
    std::vector<std::string> dopo;
    const auto ricevuti = ascolta(*s, [&](int n) {
        if (n == 3 && dopo.empty()) {
            EXPECT_TRUE(server.riavvia());
            dopo = pubblica_n(3, 3);
        }
        return n >= 6;
    });
    ASSERT_EQ(ricevuti.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ricevuti[i].id, prima[i]);
        EXPECT_EQ(ricevuti[3 + i].id, dopo[i]);
    }
    EXPECT_TRUE(registro.contiene("[redis_subscriber] errore XREAD: "));
    EXPECT_TRUE(registro.contiene(
        "[redis_subscriber] watchdog riconnessione (resume id=" + prima[2] + "): errore XREAD: "));
}

TEST_F(SubscriberTest, PasswordSbagliataRifiutataENienteLetto) {
    server.cli({"HSET", NOME_HASH_ATTIVE, "a", R"({"gambe":[1]})"});
    pubblica_n(2);
    const std::string porta = std::to_string(server.porta());
    for (const std::string& url : {"redis://:sbagliata@127.0.0.1:" + porta + "/0",
                                   "redis://nessuno:sbagliata@127.0.0.1:" + porta + "/0"}) {
        SCOPED_TRACE(url.substr(0, 20));
        try {
            test::apri_client(url);
            ADD_FAILURE() << "AUTH accettata";
        } catch (const ErroreRedis& e) {
            EXPECT_EQ(e.tipo(), ErroreRedis::Tipo::autenticazione);
            EXPECT_TRUE(e_errore_auth_redis(e));
        }
        auth.clear();
        auto s = nuovo_subscriber(url);
        EXPECT_FALSE(s->verifica_connessione());
        EXPECT_TRUE(s->credenziali_rifiutate());
        EXPECT_TRUE(s->leggi_surebet_attive().empty());
        EXPECT_TRUE(ascolta(*s, [](int) { return false; }).empty());
        EXPECT_EQ(auth.size(), 1u);
    }
    for (const auto& riga : registro.righe()) {
        EXPECT_EQ(riga.find("sbagliata"), std::string::npos) << riga;
    }
}

TEST_F(SubscriberTest, GestoreCheFallisceLasciaLaVoceNonConfermata) {
    const auto ids = pubblica_n(5);
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << "0-0";
    auto s = nuovo_subscriber(server.url());
    int gestite = 0;
    EXPECT_THROW(s->ascolta(
                     [&](Surebet, const std::string&, bool) {
                         if (++gestite == 3) {
                             throw std::runtime_error("rotto");
                         }
                     },
                     100, [] { return false; }),
                 std::runtime_error);
    // The two entries before the failing one are confirmed, the failing one is not.
    EXPECT_EQ(test::leggi_file(primario()), ids[1]);
}

TEST_F(SubscriberTest, StalloSilenziosoRiconnesso) {
    // Reads answer "nothing new" while the tip stays ahead: after the stall limit, a reconnect.
    test::ProxyTcpTest proxy(server.porta());
    proxy.xread_vuote = true;
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << "0-0";
    const auto ids = pubblica_n(2);
    auto s = nuovo_subscriber("redis://127.0.0.1:" + std::to_string(proxy.porta()) + "/0");
    const auto ricevuti = ascolta(*s, [](int n) { return n >= 2; });
    ASSERT_EQ(ricevuti.size(), 2u);
    EXPECT_EQ(ricevuti[0].id, ids[0]);
    EXPECT_EQ(ricevuti[1].id, ids[1]);
    EXPECT_GE(proxy.connessioni(), 2);
    EXPECT_EQ(registro.conta("[redis_subscriber] watchdog stall silenzioso: tip=" + ids[1] +
                             " cursore=0-0 senza progresso da "),
              1);
    EXPECT_TRUE(registro.contiene("s → riconnessione"));
}

TEST_F(SubscriberTest, HeartbeatRiscriveIlCursore) {
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << "0-0";
    auto i = test::impostazioni_veloci(cartella(), registro);
    i.tempi.heartbeat = std::chrono::milliseconds(200);
    RedisSubscriber s(std::move(i));
    s.configura_redis_url(server.url());
    int controlli = 0;
    bool riscritto = false;
    s.ascolta([](Surebet, const std::string&, bool) {}, 100,
              [&] {
                  ++controlli;
                  if (controlli == 2) {
                      std::filesystem::remove(primario());
                  }
                  riscritto = controlli > 2 && std::filesystem::exists(primario());
                  return riscritto || controlli > 100;
              });
    EXPECT_TRUE(riscritto);
    EXPECT_EQ(test::leggi_file(primario()), "0-0");
}

TEST_F(SubscriberTest, CursoreOltreLoStreamSostituitoDallaTip) {
    struct Caso {
        const char* nome;
        int voci;
    };
    for (const Caso caso : {Caso{"stream con voci", 3}, Caso{"stream vuoto", 0}}) {
        SCOPED_TRACE(caso.nome);
        server.cli({"DEL", NOME_STREAM});
        const auto ids = pubblica_n(caso.voci);
        const std::string tip = ids.empty() ? "0-0" : ids.back();
        std::filesystem::create_directories(primario().parent_path());
        // Valid, but nothing would ever arrive after it.
        std::ofstream(primario()) << "99999999999999-0";
        auto s = nuovo_subscriber(server.url());
        std::vector<std::string> nuovi;
        const auto ricevuti = ascolta(*s, [&](int n) {
            if (nuovi.empty()) {
                nuovi = pubblica_n(1, 10);
            }
            return n >= 1;
        });
        ASSERT_EQ(ricevuti.size(), 1u);
        EXPECT_EQ(ricevuti[0].id, nuovi[0]);
        EXPECT_FALSE(ricevuti[0].recupero);
        EXPECT_TRUE(registro.contiene(
            "[redis_subscriber] cursore 99999999999999-0 oltre l'ultima voce dello stream (" +
            (ids.empty() ? std::string("stream vuoto") : "ultima voce " + tip) + "): riparto da " +
            tip + "."));
        EXPECT_EQ(test::leggi_file(primario()), nuovi[0]);
    }
}

TEST_F(SubscriberTest, CursoreRifiutatoDalServerSostituitoDallaTip) {
    test::ProxyTcpTest proxy(server.porta());
    proxy.xread_rifiutate = 1;
    std::filesystem::create_directories(primario().parent_path());
    std::ofstream(primario()) << "0-0";
    const auto vecchi = pubblica_n(2);
    auto s = nuovo_subscriber("redis://127.0.0.1:" + std::to_string(proxy.porta()) + "/0");
    std::vector<std::string> nuovi;
    const auto ricevuti = ascolta(*s, [&](int n) {
        if (nuovi.empty() && registro.contiene("rifiutato dal server")) {
            nuovi = pubblica_n(1, 2);
        }
        return n >= 1;
    });
    // The same read would fail for ever: listening goes on from the tip, without a reconnect.
    EXPECT_TRUE(registro.contiene(
        "[redis_subscriber] cursore 0-0 rifiutato dal server: riparto da " + vecchi.back() + "."));
    ASSERT_EQ(ricevuti.size(), 1u);
    EXPECT_EQ(ricevuti[0].id, nuovi.at(0));
    EXPECT_FALSE(registro.contiene("watchdog riconnessione"));
    EXPECT_EQ(proxy.connessioni(), 1);
}

TEST_F(SubscriberTest, VociTolteDaUnAccorciamentoContate) {
    // After a restart the count up to the cursor is unknown: the log gives the bounds.
    struct Caso {
        int cursore;
        const char* atteso; // nothing: no line
    };
    for (const Caso caso : {Caso{2, "perse fino a 7 voci"}, Caso{7, nullptr}}) {
        SCOPED_TRACE(caso.cursore);
        server.cli({"DEL", NOME_STREAM});
        const auto ids = pubblica_n(10);
        server.cli({"XTRIM", NOME_STREAM, "MAXLEN", "3"});
        std::filesystem::create_directories(primario().parent_path());
        std::ofstream(primario()) << ids[static_cast<std::size_t>(caso.cursore)];
        RegistroLog locale;
        RedisSubscriber s(test::impostazioni_veloci(cartella(), locale));
        s.configura_redis_url(server.url());
        int controlli = 0;
        ascolta(s, [&](int) { return ++controlli > 1; });
        const std::string riga = "[redis_subscriber] stream accorciato oltre il cursore " +
                                 ids[static_cast<std::size_t>(caso.cursore)] + " (prima voce " +
                                 ids[7] + "): ";
        if (caso.atteso != nullptr) {
            EXPECT_TRUE(locale.contiene(riga + caso.atteso));
        } else {
            EXPECT_FALSE(locale.contiene("stream accorciato"));
        }
    }

    // Trimmed while the listener was cut off: it knows where it stood, so the count is exact.
    server.cli({"DEL", NOME_STREAM});
    pubblica_n(10);
    std::filesystem::remove(primario());
    auto s = nuovo_subscriber(server.url());
    auto c = test::apri_client(server.url());
    std::vector<std::string> dopo;
    const auto ricevuti = ascolta(*s, [&](int n) {
        if (dopo.empty() && registro.contiene("in ascolto")) {
            dopo = pubblica_n(5, 10);
            c->comando({"XTRIM", NOME_STREAM, "MAXLEN", "1"});
            c->comando({"CLIENT", "KILL", "TYPE", "normal", "SKIPME", "yes"});
        }
        return n >= 1;
    });
    ASSERT_EQ(ricevuti.size(), 1u);
    EXPECT_EQ(ricevuti[0].id, dopo.back());
    EXPECT_TRUE(registro.contiene("[redis_subscriber] stream accorciato oltre il cursore ") &&
                registro.contiene("): 4 voci perse."));
}

TEST_F(SubscriberTest, CursoreNonScrivibileNonRallentaLaConsegna) {
    // Both locations blocked by a folder in place of the file: every write fails only after
    // its retries and pauses, on the writer's thread.
    for (const char* dove : {"primario", "alternato"}) {
        std::filesystem::create_directories(cartella() / dove / NOME_FILE_CURSORE / "pieno");
    }
    auto i = test::impostazioni_veloci(cartella(), registro);
    i.tempi_cursore.backoff = 50ms;
    RedisSubscriber s(std::move(i));
    s.configura_redis_url(server.url());
    std::size_t scritture_alla_fine = 99;
    int consegnate = 0;
    bool pubblicate = false;
    s.ascolta(
        [&](Surebet, const std::string&, bool) {
            if (++consegnate == 200) {
                scritture_alla_fine = s.scrittore_cursore().scritture();
            }
        },
        100,
        [&] {
            if (consegnate == 0 && !pubblicate) {
                pubblicate = true;
                pubblica_n(200);
            }
            return consegnate >= 200;
        });
    // One write cycle of retries lasts seconds; the 200 entries came long before its end.
    EXPECT_EQ(consegnate, 200);
    EXPECT_LE(scritture_alla_fine, 1u);
    EXPECT_TRUE(registro.contiene("salvataggio ultimo id fallito dopo retry/fallback: "));
}

TEST(ErroreAuthRedis, TestiRiconosciuti) {
    using T = ErroreRedis::Tipo;
    EXPECT_TRUE(e_errore_auth_redis(ErroreRedis(T::risposta, "NOAUTH Authentication required.")));
    EXPECT_TRUE(e_errore_auth_redis(
        ErroreRedis(T::risposta, "WRONGPASS invalid username-password pair or user is disabled.")));
    EXPECT_TRUE(e_errore_auth_redis(ErroreRedis(T::connessione, "Unauthorized")));
    EXPECT_TRUE(e_errore_auth_redis(ErroreRedis(T::autenticazione, "ERR qualsiasi")));
    EXPECT_FALSE(e_errore_auth_redis(ErroreRedis(T::connessione, "connessione chiusa dal server")));
    EXPECT_FALSE(e_errore_auth_redis(ErroreRedis(T::risposta, "ERR unknown command")));
}

} // namespace
} // namespace quillmere::feed
