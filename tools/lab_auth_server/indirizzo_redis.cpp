/*
 * Turns a Redis address into its parts and builds it again with other credentials. da_url takes
 * the text apart from the outside in: the scheme, the database after the slash, the credentials
 * before the last '@', then the port, so that what is left is the host. A part that cannot be read
 * makes the whole address fail. url_con_credenziali goes the other way. Credentials are decoded on
 * the way in and encoded on the way out, so the struct holds them in plain form.
 */
#include "indirizzo_redis.h"

#include <cctype>
#include <charconv>

namespace quillmere::lab_auth_server {

namespace {

std::optional<std::string> decodifica(std::string_view testo) {
    std::string out;
    for (size_t i = 0; i < testo.size(); ++i) {
        if (testo[i] != '%') {
            out.push_back(testo[i]);
            continue;
        }
        if (i + 2 >= testo.size()) {
            return std::nullopt;
        }
        int valore = 0;
        const auto* inizio = testo.data() + i + 1;
        // Both characters must be consumed: "%4G" stops after one digit and is refused, while
        // "%2F" gives '/'.
        if (auto [p, ec] = std::from_chars(inizio, inizio + 2, valore, 16);
            ec != std::errc() || p != inizio + 2) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(valore));
        i += 2;
    }
    return out;
}

std::string codifica(std::string_view testo) {
    static const char* cifre = "0123456789ABCDEF";
    std::string out;
    // The unsigned char keeps bytes above 127 from turning negative, which isalnum and the index
    // into cifre cannot take: 0xC3 becomes "%C3".
    for (const unsigned char c : testo) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(cifre[c >> 4]);
            out.push_back(cifre[c & 15]);
        }
    }
    return out;
}

bool intero(std::string_view testo, int& valore) {
    if (testo.empty()) {
        return false;
    }
    // Text left over after the number is refused, as in "6379x". A minus sign is accepted, so
    // da_url checks the range itself.
    auto [p, ec] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    return ec == std::errc() && p == testo.data() + testo.size();
}

} // namespace

std::optional<IndirizzoRedis> IndirizzoRedis::da_url(std::string_view url) {
    constexpr std::string_view schema = "redis://";
    if (url.substr(0, schema.size()) != schema) {
        return std::nullopt;
    }
    std::string_view resto = url.substr(schema.size());
    IndirizzoRedis ind;
    if (const auto barra = resto.find('/'); barra != std::string_view::npos) {
        const std::string_view db = resto.substr(barra + 1);
        if (!db.empty()) {
            if (!intero(db, ind.db) || ind.db < 0) {
                return std::nullopt;
            }
            ind.db_indicato = true;
        }
        resto = resto.substr(0, barra);
    }
    // The last '@' ends the credentials, so a password may hold a bare '@'. A '/' in it must be
    // written "%2F", because the database was cut off at the first slash.
    if (const auto chiocciola = resto.rfind('@'); chiocciola != std::string_view::npos) {
        const std::string_view credenziali = resto.substr(0, chiocciola);
        resto = resto.substr(chiocciola + 1);
        const auto due_punti = credenziali.find(':');
        auto utente = decodifica(credenziali.substr(0, due_punti));
        auto password = due_punti == std::string_view::npos
                            ? std::optional<std::string>(std::string())
                            : decodifica(credenziali.substr(due_punti + 1));
        if (!utente || !password) {
            return std::nullopt;
        }
        ind.utente = std::move(*utente);
        ind.password = std::move(*password);
        if (due_punti == std::string_view::npos) {
            // "redis://password@host" carries only a password.
            std::swap(ind.utente, ind.password);
        }
    }
    if (const auto due_punti = resto.rfind(':'); due_punti != std::string_view::npos) {
        if (!intero(resto.substr(due_punti + 1), ind.porta) || ind.porta <= 0 ||
            ind.porta > 65535) {
            return std::nullopt;
        }
        resto = resto.substr(0, due_punti);
    }
    if (resto.empty()) {
        return std::nullopt;
    }
    ind.host = std::string(resto);
    return ind;
}

std::string IndirizzoRedis::url_con_credenziali(std::string_view nuovo_utente,
                                                std::string_view nuova_password) const {
    std::string url = "redis://" + codifica(nuovo_utente) + ":" + codifica(nuova_password) + "@" +
                      host + ":" + std::to_string(porta);
    if (db_indicato) {
        url += "/" + std::to_string(db);
    }
    return url;
}

} // namespace quillmere::lab_auth_server
