#include "settlement/fonte_aiscore.h"

#include "settlement/aiuti_fonti.h"
#include "settlement/protobuf_grezzo.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include <QUrl>

namespace quillmere::settlement {

namespace {

constexpr std::size_t LUNGHEZZA_ID = 15;
constexpr std::size_t SPAZIO_MASSIMO = 48;
constexpr std::size_t NOME_MASSIMO = 48;
constexpr std::size_t RECORD_MASSIMO = 280;
constexpr std::size_t MESSAGGIO_MINIMO = 50;
constexpr std::uint64_t AISCORE_STATUS_FT = 8;
constexpr std::uint64_t EPOCA_MINIMA = 1'000'000'000;
constexpr auto TIMEOUT_AISCORE = std::chrono::seconds(25);
constexpr std::array<std::string_view, 6> PREFISSI = {"FC ", "FK ", "SC ", "AFC ", "BK ", "IF "};
constexpr std::size_t PREFISSO_MASSIMO = 4;

bool carattere_id(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool maiuscola(char c) {
    return c >= 'A' && c <= 'Z';
}

bool fine_nome(char c) {
    return c == ':' || static_cast<unsigned char>(c) < 0x20;
}

struct Nome {
    std::size_t inizio;
    std::size_t fine; // at its ":("
};

// Whether the name that starts with the capital at `q` and runs to the stop byte at `r` is
// short enough, with or without one of the prefixes.
bool lunghezza_nome(std::string_view m, std::size_t q, std::size_t r) {
    if (r - q - 1 <= NOME_MASSIMO) {
        return r - q - 1 >= 1;
    }
    return std::any_of(PREFISSI.begin(), PREFISSI.end(), [&](std::string_view p) {
        const std::size_t lettera = q + p.size();
        return m.substr(q, p.size()) == p && maiuscola(m[lettera]) &&
               r - lettera - 1 <= NOME_MASSIMO;
    });
}

// A stretch of the message with no capital and no line feed in [da, a).
struct Tratto {
    std::size_t da = 0;
    std::size_t a = 0;
};

// The first capital or line feed in [x, limite), or limite. The windows of neighbouring ids
// overlap, so the stretch crossed last is remembered and not walked again.
std::size_t prossimo_segno(std::string_view m, std::size_t x, std::size_t limite, Tratto& libero) {
    const bool noto = libero.da <= x && x < libero.a;
    std::size_t p = noto ? libero.a : x;
    while (p < limite && !maiuscola(m[p]) && m[p] != '\n') {
        ++p;
    }
    libero = {noto ? libero.da : x, p};
    return p;
}

// The first name that starts in [da, da + 48] with no line feed before it. Names start with a
// capital and end at the first ':' or control byte, so every start before a stop byte shares
// it: one that is no ":(" rules them all out at once, and the work stays bounded by the
// window, never by the page.
std::optional<Nome> primo_nome(std::string_view m, std::size_t da, Tratto& libero) {
    const std::size_t n = m.size();
    const std::size_t ultimo = std::min(da + SPAZIO_MASSIMO + 1, n);
    std::size_t r = da; // no stop byte in (q, r) for the current start q
    std::size_t q = prossimo_segno(m, da, ultimo, libero);
    while (q < ultimo && m[q] != '\n') {
        r = std::max(r, q + 1);
        const std::size_t tetto = std::min(n, q + PREFISSO_MASSIMO + NOME_MASSIMO + 2);
        while (r < tetto && !fine_nome(m[r])) {
            ++r;
        }
        const bool chiusa = r < tetto && m[r] == ':' && r + 1 < n && m[r + 1] == '(';
        if (chiusa && lunghezza_nome(m, q, r)) {
            return Nome{q, r};
        }
        // Past a stop byte that closes no name; otherwise a later, shorter start may fit.
        q = prossimo_segno(m, r < tetto && !chiusa ? r : q + 1, ultimo, libero);
    }
    return std::nullopt;
}

bool id_a(std::string_view m, std::size_t i) {
    if (i + LUNGHEZZA_ID > m.size()) {
        return false;
    }
    for (std::size_t k = 0; k < LUNGHEZZA_ID; ++k) {
        if (!carattere_id(m[i + k])) {
            return false;
        }
    }
    return true;
}

// The first run of 15 id characters inside a byte string.
std::optional<std::string> primo_id(std::string_view s) {
    std::size_t corsa = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        corsa = carattere_id(s[i]) ? corsa + 1 : 0;
        if (corsa == LUNGHEZZA_ID) {
            return std::string(s.substr(i + 1 - LUNGHEZZA_ID, LUNGHEZZA_ID));
        }
    }
    return std::nullopt;
}

// The last value of each field the match rules read, as the walker would keep it.
struct CampiPartita {
    std::optional<ValoreProtobuf> casa, ospiti, gol_casa, gol_ospiti, inizio, stato;

    void tieni(int numero, const ValoreProtobuf& v) {
        switch (numero) {
        case 6:
            casa = v;
            break;
        case 7:
            ospiti = v;
            break;
        case 12:
            gol_casa = v;
            break;
        case 13:
            gol_ospiti = v;
            break;
        case 15:
            inizio = v;
            break;
        case 16:
            stato = v;
            break;
        default:
            break;
        }
    }
};

const std::string_view* bytes_di(const std::optional<ValoreProtobuf>& v) {
    return v ? std::get_if<std::string_view>(&*v) : nullptr;
}

const std::uint64_t* intero_di(const std::optional<ValoreProtobuf>& v) {
    return v ? std::get_if<std::uint64_t>(&*v) : nullptr;
}

std::optional<long long> gol(const std::string_view* campo) {
    if (campo == nullptr || campo->empty()) {
        return std::nullopt;
    }
    const auto primo = static_cast<unsigned char>(campo->front());
    if (primo % 2 != 0) {
        return std::nullopt;
    }
    return primo / 2;
}

std::optional<std::string> nome_squadra(const std::string_view* campo,
                                        const std::map<std::string, std::string>& nomi) {
    const auto id = campo == nullptr ? std::nullopt : primo_id(*campo);
    if (!id) {
        return std::nullopt;
    }
    const auto it = nomi.find(*id);
    return it == nomi.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<RigaFixture> riga_partita(std::string_view id, const CampiPartita& campi,
                                        const std::map<std::string, std::string>& nomi) {
    const auto* stato = intero_di(campi.stato);
    if (stato == nullptr || *stato != AISCORE_STATUS_FT) {
        return std::nullopt;
    }
    auto r = riga_con_risultato(nome_squadra(bytes_di(campi.casa), nomi),
                                nome_squadra(bytes_di(campi.ospiti), nomi),
                                gol(bytes_di(campi.gol_casa)), gol(bytes_di(campi.gol_ospiti)));
    if (!r) {
        return std::nullopt;
    }
    const auto* inizio = intero_di(campi.inizio);
    if (inizio != nullptr && *inizio > EPOCA_MINIMA &&
        *inizio <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        r->kickoff = kickoff_da_epoch(static_cast<std::int64_t>(*inizio));
    }
    r->fixture_id = std::string(id);
    r->sport_id = 1;
    r->fonte = "aiscore";
    return r;
}

} // namespace

FonteAiscore::FonteAiscore(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi)
    : http_(std::move(http))
    , indirizzi_(std::move(indirizzi)) {}

std::vector<RigaFixture> FonteAiscore::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_aiscore(richiesta.giorno);
}

std::vector<RigaFixture> FonteAiscore::fetch_fixtures_aiscore(const QDateTime& giorno) {
    if (indirizzi_.base.empty()) {
        return {};
    }
    const QByteArray fuso =
        QUrl::toPercentEncoding(QString::fromStdString(fuso_aiscore()), {}, "-");
    const std::string url = indirizzi_.base + "/v1/web/api/matches?lang=4&sport_id=1&date=" +
                            data_compatta(data_calendario(giorno)) + "&tz=" + fuso.toStdString();
    const IntestazioniHttp intestazioni{{"Referer", indirizzi_.referer},
                                        {"Origin", indirizzi_.origin},
                                        {"Accept", "application/json, text/plain, */*"},
                                        {"Accept-Encoding", "identity"}};
    const auto corpo = http_->_http_get_bytes_quiet(url, intestazioni, TIMEOUT_AISCORE, "AiScore");
    if (!corpo || corpo->size() < MESSAGGIO_MINIMO) {
        return {};
    }
    return parse_aiscore(*corpo);
}

std::string fuso_aiscore() {
    const QDateTime ora = QDateTime::currentDateTime();
    if (!ora.isValid()) {
        return "02:00";
    }
    const int secondi = ora.offsetFromUtc();
    const int minuti = (secondi < 0 ? -secondi : secondi) / 60;
    std::array<char, 8> testo{};
    std::snprintf(testo.data(), testo.size(), "%02d:%02d", (minuti / 60) % 100, minuti % 60);
    return (secondi < 0 ? "-" : "") + std::string(testo.data());
}

std::map<std::string, std::string> nomi_squadre_aiscore(std::string_view m) {
    std::map<std::string, std::string> nomi;
    const std::size_t n = m.size();
    Tratto libero;
    std::size_t i = 0;
    while (i < n) {
        if (!carattere_id(m[i])) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < n && carattere_id(m[e])) {
            ++e;
        }
        // Every id inside this run has its gap reach past the run (a name starts with a
        // capital), so they all share the first name after it: the earliest id close enough
        // to it is the one matched.
        const auto nome = e - i >= LUNGHEZZA_ID ? primo_nome(m, e, libero) : std::nullopt;
        const std::size_t id = nome && nome->inizio > LUNGHEZZA_ID + SPAZIO_MASSIMO
                                   ? std::max(i, nome->inizio - LUNGHEZZA_ID - SPAZIO_MASSIMO)
                                   : i;
        if (!nome || id + LUNGHEZZA_ID > e) {
            i = e;
            continue;
        }
        nomi[std::string(m.substr(id, LUNGHEZZA_ID))] =
            utf8_con_sostituzioni(m.substr(nome->inizio, nome->fine - nome->inizio));
        i = nome->fine + 2;
    }
    return nomi;
}

std::vector<RigaFixture> parse_aiscore(std::string_view m) {
    const auto nomi = nomi_squadre_aiscore(m);
    std::vector<RigaFixture> righe;
    constexpr std::string_view INIZIO_RECORD("\x10\x01", 2);
    for (std::size_t j = m.find(INIZIO_RECORD, LUNGHEZZA_ID); j != std::string_view::npos;
         j = m.find(INIZIO_RECORD, j + 1)) {
        if (!id_a(m, j - LUNGHEZZA_ID)) {
            continue;
        }
        CampiPartita campi;
        visita_protobuf_fields(
            m, j + 2, j + 2 + RECORD_MASSIMO,
            [&](int numero, const ValoreProtobuf& v) { campi.tieni(numero, v); });
        if (auto r = riga_partita(m.substr(j - LUNGHEZZA_ID, LUNGHEZZA_ID), campi, nomi)) {
            righe.push_back(std::move(*r));
        }
    }
    return righe;
}

} // namespace quillmere::settlement
