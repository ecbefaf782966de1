#include "base/testi_importi.h"

#include "base/numeri.h"
#include "base/tempo_iso.h"
#include "base/testo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

namespace quillmere {

std::string _formatta_tempo_trascorso(double secondi) {
    if (!std::isfinite(secondi) || secondi < 0) {
        secondi = 0;
    }
    const auto s = static_cast<long long>(secondi);
    if (s < 60) {
        return "adesso";
    }
    if (s < 3600) {
        return std::to_string(s / 60) + "min";
    }
    if (s < 86400) {
        return std::to_string(s / 3600) + "h";
    }
    return std::to_string(s / 86400) + "g";
}

namespace {

// A start written without an offset is local time.
QDateTime data_da_iso(const json& valore) {
    if (!valore.is_string()) {
        return {};
    }
    return base::data_ora_da_iso(rifila(valore.get_ref<const std::string&>()),
                                 base::SenzaOffset::locale);
}

} // namespace

std::string etichetta_mercato(const json& surebet, std::string_view senza) {
    for (const char* chiave : {"mercato_etichetta", "mercato"}) {
        std::string t = testo_campo(surebet, chiave);
        if (!t.empty()) {
            return t;
        }
    }
    return std::string(senza);
}

std::string _formatta_data_evento(const json& commence_time) {
    const QDateTime d = data_da_iso(commence_time);
    if (!d.isValid()) {
        return "?";
    }
    return d.toLocalTime().toString(QStringLiteral("dd/MM HH:mm")).toStdString();
}

std::optional<double> _epoch_da_commence_time(const json& commence_time) {
    const QDateTime d = data_da_iso(commence_time);
    if (!d.isValid()) {
        return std::nullopt;
    }
    return static_cast<double>(d.toMSecsSinceEpoch()) / 1000.0;
}

std::string testo_quota(const json& quota) {
    if (quota.is_number_integer()) {
        return quota.dump();
    }
    if (quota.is_number() && std::isfinite(quota.get<double>())) {
        return testo_breve_float(quota.get<double>());
    }
    return {};
}

namespace {

constexpr const char* EURO = "\xE2\x82\xAC";

std::string cifra(double valore, int decimali, Segno segno, bool virgola) {
    std::string testo = testo_fisso(valore, decimali);
    if (virgola) {
        std::replace(testo.begin(), testo.end(), '.', ',');
    }
    if (segno == Segno::sempre && !testo.starts_with('-')) {
        testo.insert(0, 1, '+');
    }
    return testo;
}

} // namespace

std::string testo_euro_attaccato(double valore, int decimali, Segno segno) {
    return cifra(valore, decimali, segno, false) + EURO;
}

std::string testo_euro(double valore, int decimali, Segno segno) {
    return cifra(valore, decimali, segno, false) + " " + EURO;
}

std::string testo_euro_virgola(double valore, int decimali, Segno segno) {
    return cifra(valore, decimali, segno, true) + " " + EURO;
}

std::string testo_cifra(double valore, int decimali, Segno segno) {
    return cifra(valore, decimali, segno, false);
}

std::string testo_percento(double valore, int decimali, Segno segno) {
    return cifra(valore, decimali, segno, false) + "%";
}

std::string testo_percento_virgola(double valore, int decimali, Segno segno) {
    return cifra(valore, decimali, segno, true) + "%";
}

std::string testo_quota_fissa(double quota, int decimali) {
    return testo_fisso(quota, decimali);
}

std::string _etichetta_esito_mercato(const std::string& esito, const json& surebet) {
    const QString e = QString::fromStdString(std::string(rifila(esito)));
    if (e.isEmpty()) {
        return "?";
    }
    static const QRegularExpression uo(QStringLiteral("^(under|over)\\s+(\\d+(?:[.,]\\d+)?)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = uo.match(e);
    if (m.hasMatch()) {
        const QString lettera = m.captured(1).at(0).toLower() == QLatin1Char('u')
                                    ? QStringLiteral("U")
                                    : QStringLiteral("O");
        QString linea = m.captured(2);
        linea.replace(QLatin1Char(','), QLatin1Char('.'));
        return (lettera + QLatin1Char(' ') + linea).toStdString();
    }
    if (e == QLatin1String("U") || e == QLatin1String("O")) {
        static const QRegularExpression mercato_uo(QStringLiteral("^U/O (\\d+(?:[.,]\\d+)?)$"));
        const QString mercato =
            QString::fromStdString(std::string(rifila(testo_campo(surebet, "mercato"))));
        const auto mm = mercato_uo.match(mercato);
        if (mm.hasMatch()) {
            QString linea = mm.captured(1);
            linea.replace(QLatin1Char(','), QLatin1Char('.'));
            return (e + QLatin1Char(' ') + linea).toStdString();
        }
    }
    return e.toStdString();
}

std::map<std::size_t, std::string> _consiglio_puntata_per_gambe(const std::vector<json>& gambe) {
    std::vector<std::pair<std::size_t, double>> con_valore;
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        const auto v = numero_campo(gambe[i], "scarto_dal_consenso");
        if (v) {
            con_valore.emplace_back(i, *v);
        }
    }
    std::stable_sort(con_valore.begin(), con_valore.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::map<std::size_t, std::string> out;
    const auto& etichette = ETICHETTE_CONSIGLIO_PUNTATA();
    for (std::size_t k = 0; k < con_valore.size() && k < etichette.size(); ++k) {
        out[con_valore[k].first] = etichette[k];
    }
    return out;
}

std::string testo_rischio(const json& surebet) {
    std::string livello = testo_campo(surebet, "livello_rischio");
    if (livello.empty()) {
        livello = "Medio";
    }
    if (livello == "Basso") {
        return "\xF0\x9F\x9F\xA2 " + livello;
    }
    if (livello == "Medio") {
        return "\xF0\x9F\x9F\xA1 " + livello;
    }
    if (livello == "Alto") {
        return "\xF0\x9F\x94\xB4 " + livello;
    }
    return " " + livello;
}

std::string tooltip_rischio(const json& surebet, std::optional<double> tetto) {
    std::string testo = testo_campo(surebet, "motivo_fattibilita");
    if (tetto) {
        testo += " - puntata limitata a " + testo_euro_attaccato(*tetto, 0);
        const auto inizio = testo.find_first_not_of(" -");
        const auto fine = testo.find_last_not_of(" -");
        testo =
            inizio == std::string::npos ? std::string{} : testo.substr(inizio, fine - inizio + 1);
    }
    return testo;
}

VoceVariazione _variazione_quota(MemoriaVariazioni& memoria,
                                 const std::pair<std::string, std::string>& coppia,
                                 std::optional<double> quota_attuale,
                                 const std::string& testo_attuale) {
    VoceVariazione& voce = memoria[coppia];
    if (voce.ultima_quota_vista && quota_attuale && *quota_attuale != *voce.ultima_quota_vista) {
        const std::string prima = voce.ultima_quota_testo.empty()
                                      ? testo_breve_float(*voce.ultima_quota_vista)
                                      : voce.ultima_quota_testo;
        if (*quota_attuale > *voce.ultima_quota_vista) {
            voce.testo = "\xE2\x96\xB2 " + prima;
            voce.colore = ColoreVariazione::salita;
        } else {
            voce.testo = "\xE2\x96\xBC " + prima;
            voce.colore = ColoreVariazione::scesa;
        }
    }
    voce.ultima_quota_vista = quota_attuale;
    voce.ultima_quota_testo = testo_attuale;
    return voce;
}

bool gamba_tolta(const json& gambe_tolte, const std::string& bookmaker) {
    if (gambe_tolte.is_null()) {
        return true;
    }
    return gambe_tolte.is_array() && contiene_testo(gambe_tolte, bookmaker);
}

} // namespace quillmere
