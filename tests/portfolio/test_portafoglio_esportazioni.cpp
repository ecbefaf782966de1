#include "base/numeri.h"
#include "portfolio/vornic_portafoglio.h"
#include "support/file_prova.h"
#include "support/portafoglio_generato.h"

#include <gtest/gtest.h>
#include <map>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

using namespace quillmere::portfolio;

namespace {

// What a spreadsheet user's tools read: Python's csv module and openpyxl.
Documento leggi_con_python(const QStringList& argomenti) {
    QProcess p;
    p.start(
        QStringLiteral(QUILLMERE_PYTHON3),
        QStringList{QStringLiteral(QUILLMERE_SOURCE_DIR "/tests/portfolio/leggi_esportazioni.py")} +
            argomenti);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return Documento::parse(p.readAllStandardOutput().toStdString());
}

// A portfolio of every kind of movement and session, with texts a spreadsheet would run.
Documento portafoglio() {
    Documento d = quillmere::test::genera_portafoglio(11).documento;
    regola_disponibile(d, "snai", 5.0, "=HYPERLINK(\"http://x\";\"y\")", "deposito");
    regola_disponibile(d, "snai", -1.25, "-1; \"ritiro\"", "prelievo");
    d["sessioni"][0]["risultato_match"] = {{"fonte", "manuale"},
                                           {"home_goals", 2},
                                           {"away_goals", 1},
                                           {"note", "+rinvio, poi giocata"}};
    return d;
}

std::map<std::string, const Documento*> per_id(const Documento& lista) {
    std::map<std::string, const Documento*> r;
    for (const auto& x : lista) {
        r[x["id"].get<std::string>()] = &x;
    }
    return r;
}

// A number cell of the CSV as the spreadsheet of that language reads it.
double numero_csv(const std::string& cella, bool virgola) {
    std::string t = cella;
    if (virgola) {
        EXPECT_EQ(t.find('.'), std::string::npos) << t; // a point would be read as thousands
        for (char& c : t) {
            c = c == ',' ? '.' : c;
        }
    } else {
        EXPECT_EQ(t.find(','), std::string::npos) << t;
    }
    std::size_t letti = 0;
    const double v = std::stod(t, &letti);
    EXPECT_EQ(letti, t.size()) << t;
    return v;
}

std::string locale_iso(const Documento& record, const char* chiave) {
    return quillmere::base::data_ora_da_iso(record[chiave].get<std::string>(),
                                            quillmere::base::SenzaOffset::locale)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        .toStdString();
}

// Rows of a read-back table as maps from the header's names.
std::vector<std::map<std::string, Documento>> righe(const Documento& tabella) {
    std::vector<std::map<std::string, Documento>> r;
    for (std::size_t i = 1; i < tabella.size(); ++i) {
        std::map<std::string, Documento> riga;
        for (std::size_t c = 0; c < tabella[0].size(); ++c) {
            riga[tabella[0][c].get<std::string>()] =
                c < tabella[i].size() ? tabella[i][c] : nullptr;
        }
        r.push_back(std::move(riga));
    }
    return r;
}

std::string nome(std::string_view chiave) {
    return chiave == "snai" ? "SNAI" : std::string(chiave);
}

} // namespace

TEST(EsportazioniPortafoglio, CsvRilettoInItalianoEInInglese) {
    QTemporaryDir cartella;
    const Documento d = portafoglio();
    const auto sessioni = per_id(d["sessioni"]);
    const double pnl_totale = pnl_nel_periodo(d, std::nullopt, std::nullopt)["pnl"];
    for (const FormatoCsv formato :
         {FormatoCsv{.separatore = ';', .virgola_decimale = true, .bom = true},
          FormatoCsv{.separatore = ',', .virgola_decimale = false, .bom = true}}) {
        SCOPED_TRACE(std::string("separatore ") + formato.separatore);
        const bool virgola = formato.virgola_decimale;
        const QString sep = QString(QChar(formato.separatore));
        const std::filesystem::path file_s = cartella.filePath("s.csv").toStdString();
        const std::filesystem::path file_g = cartella.filePath("g.csv").toStdString();
        const std::filesystem::path file_m = cartella.filePath("m.csv").toStdString();
        quillmere::test::scrivi_file(file_s, csv_sessioni(d, formato, nome));
        quillmere::test::scrivi_file(file_g, csv_gambe(d, formato, nome));
        quillmere::test::scrivi_file(file_m, csv_movimenti(d, formato, nome));

        // One row per session: the P&L column sums to the register's total.
        const auto s =
            righe(leggi_con_python({"csv", QString::fromStdString(file_s.string()), sep})["righe"]);
        ASSERT_EQ(s.size(), d["sessioni"].size());
        double somma = 0.0;
        for (const auto& r : s) {
            const Documento& originale = *sessioni.at(r.at("sessione_id"));
            if (!originale["pnl_realizzato"].is_null()) {
                const double pnl = numero_csv(r.at("pnl_realizzato"), virgola);
                EXPECT_EQ(pnl, originale["pnl_realizzato"].get<double>());
                if (originale["stato"] == "liquidata") {
                    somma += pnl;
                }
            }
            std::string creata = locale_iso(originale, "creata_il");
            creata[10] = ' ';
            EXPECT_EQ(r.at("creata_il"), creata);
        }
        EXPECT_EQ(quillmere::arrotonda(somma, 2), pnl_totale);
        EXPECT_EQ(s[0].at("risultato"), "2-1");
        EXPECT_EQ(s[0].at("fonte"), "manuale");
        EXPECT_EQ(s[0].at("note"), "'+rinvio, poi giocata");

        // Legs keyed by session, with odds and stakes read as the same numbers.
        const auto g =
            righe(leggi_con_python({"csv", QString::fromStdString(file_g.string()), sep})["righe"]);
        std::size_t gambe = 0;
        for (const auto& r : g) {
            const Documento& sessione = *sessioni.at(r.at("sessione_id"));
            const Documento& gamba = *per_id(sessione["gambe"]).at(r.at("gamba_id"));
            ++gambe;
            if (gamba["stato"] == "piazzata") {
                EXPECT_EQ(numero_csv(r.at("stake"), virgola), gamba["stake"].get<double>());
                EXPECT_EQ(numero_csv(r.at("quota_giocata"), virgola),
                          gamba["quota_giocata"].get<double>());
            }
            if (gamba["bookmaker"] == "snai") {
                EXPECT_EQ(r.at("bookmaker_nome"), "SNAI");
            }
        }
        std::size_t attese = 0;
        for (const auto& x : d["sessioni"]) {
            attese += x["gambe"].size();
        }
        EXPECT_EQ(gambe, attese);

        // Movements: the amounts sum to the balances' changes; formulas stay text.
        const auto m =
            righe(leggi_con_python({"csv", QString::fromStdString(file_m.string()), sep})["righe"]);
        ASSERT_EQ(m.size(), d["movimenti"].size());
        double movimenti = 0.0;
        double attesi = 0.0;
        for (std::size_t i = 0; i < m.size(); ++i) {
            movimenti += numero_csv(m[i].at("importo"), virgola);
            attesi += d["movimenti"][i]["importo"].get<double>();
        }
        EXPECT_EQ(quillmere::testo_fisso(movimenti, 2), quillmere::testo_fisso(attesi, 2));
        EXPECT_EQ(m[m.size() - 2].at("note"), "'=HYPERLINK(\"http://x\";\"y\")");
        EXPECT_EQ(m.back().at("note"), "'-1; \"ritiro\"");
        EXPECT_EQ(numero_csv(m.back().at("importo"), virgola), -1.25);
    }
}

TEST(EsportazioniPortafoglio, XlsxConNumeriEDateTipizzati) {
    QTemporaryDir cartella;
    const Documento d = portafoglio();
    const auto sessioni = per_id(d["sessioni"]);
    const std::filesystem::path file = cartella.filePath("portafoglio.xlsx").toStdString();
    const Statistiche statistiche = statistiche_periodo(d, std::nullopt, std::nullopt);
    ASSERT_EQ(scrivi_xlsx(file, d, statistiche, "tutto", nome), "");
    const Documento x = leggi_con_python({"xlsx", QString::fromStdString(file.string())});
    EXPECT_EQ(x["fogli"], Documento({"Sessioni", "Gambe", "Movimenti", "Riepilogo"}));
    const Documento& celle = x["celle"];

    const auto s = righe(celle["Sessioni"]);
    ASSERT_EQ(s.size(), d["sessioni"].size());
    for (const auto& r : s) {
        const Documento& originale = *sessioni.at(r.at("sessione_id"));
        EXPECT_EQ(r.at("pnl_realizzato"), originale["pnl_realizzato"]);
        EXPECT_EQ(r.at("creata_il"), Documento({{"data", locale_iso(originale, "creata_il")}}));
        EXPECT_TRUE(r.at("volume").is_number());
    }
    for (const auto& r : righe(celle["Gambe"])) {
        const Documento& gamba =
            *per_id(sessioni.at(r.at("sessione_id"))->at("gambe")).at(r.at("gamba_id"));
        if (gamba["stato"] == "piazzata") {
            EXPECT_EQ(r.at("stake"), gamba["stake"]);
            EXPECT_EQ(r.at("quota_giocata"), gamba["quota_giocata"]);
        }
    }
    const auto m = righe(celle["Movimenti"]);
    ASSERT_EQ(m.size(), d["movimenti"].size());
    for (std::size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].at("importo"), d["movimenti"][i]["importo"]);
    }
    // A formula-like note is a string cell, never a formula.
    EXPECT_EQ(m[m.size() - 2].at("note"), "=HYPERLINK(\"http://x\";\"y\")");

    // The summary carries the statistics of the period.
    const Documento j = json_statistiche(statistiche, d);
    std::map<std::string, Documento> riepilogo;
    for (const auto& riga : celle["Riepilogo"]) {
        if (riga.size() >= 2 && riga[0].is_string()) {
            riepilogo.emplace(riga[0].get<std::string>(), riga[1]);
        }
    }
    EXPECT_EQ(riepilogo.at("P&L €"), j["pnl"]);
    EXPECT_EQ(riepilogo.at("Volume €"), j["volume"]);
    EXPECT_EQ(riepilogo.at("Sessioni liquidate"), j["sessioni_liquidate"]);
    EXPECT_EQ(riepilogo.at("snai"), j["per_bookmaker"]["snai"]["sessioni"]);
}

// The format offered first follows the system's locale, which a process reads once at start:
// the test runs itself again under an Italian and an English locale.
TEST(EsportazioniPortafoglio, FormatoPreselezionatoDalLocaleDelSistema) {
    if (const QByteArray atteso = qgetenv("QUILLMERE_ATTESA_VIRGOLA"); !atteso.isEmpty()) {
        const FormatoCsv f = formato_csv_del_sistema();
        EXPECT_EQ(f.virgola_decimale, atteso == "1");
        EXPECT_EQ(f.separatore, atteso == "1" ? ';' : ',');
        EXPECT_TRUE(f.bom);
        return;
    }
    for (const auto& [locale, virgola] :
         {std::pair{"it_IT.UTF-8", "1"}, std::pair{"en_US.UTF-8", "0"},
          std::pair{"de_DE.UTF-8", "1"}}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("QUILLMERE_ATTESA_VIRGOLA"), QString::fromLatin1(virgola));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EsportazioniPortafoglio."
                                "FormatoPreselezionatoDalLocaleDelSistema")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << locale << "\n" << p.readAllStandardOutput().toStdString();
    }
}
