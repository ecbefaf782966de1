/*
 * Splits a Redis URL into its parts by cutting pieces off a string_view: scheme, query, path,
 * credentials, then host and port. The order matters, since each search relies on the earlier
 * pieces being gone. Credentials are percent-decoded after the split, so an encoded separator
 * cannot move a boundary. The first bad part ends the parse through fallisci, and no partly filled
 * result gets out.
 */
#include "feed/url_redis.h"

#include "base/testo.h"

#include <charconv>

namespace quillmere::feed {

namespace {

std::optional<std::string> decodifica_percento(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // Two digits must follow the '%': in "a%4" the sign is at 1 and 1 + 2 reaches the size 3,
        // so the text is refused.
        if (i + 2 >= s.size()) {
            return std::nullopt;
        }
        const int alto = valore_hex(s[i + 1]);
        const int basso = valore_hex(s[i + 2]);
        if (alto < 0 || basso < 0) {
            return std::nullopt;
        }
        // For "%40" this is 4 * 16 + 0 = 64, the character '@'.
        out.push_back(static_cast<char>(alto * 16 + basso));
        i += 2;
    }
    return out;
}

// The whole text must be a decimal int: "12a", "+1" and an overflowing number fail, while "-1"
// passes, so callers check the range. After a failure `out` may still have changed, as "12a"
// stores 12.
bool numero(std::string_view s, int& out) {
    if (s.empty()) {
        return false;
    }
    const auto [fine, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    return err == std::errc() && fine == s.data() + s.size();
}

std::optional<UrlRedis> fallisci(std::string* errore, const char* motivo) {
    if (errore != nullptr) {
        *errore = motivo;
    }
    return std::nullopt;
}

} // namespace

std::optional<UrlRedis> analizza_url_redis(std::string_view url, std::string* errore) {
    UrlRedis r;
    if (url.starts_with("redis://")) {
        url.remove_prefix(8);
    } else if (url.starts_with("rediss://")) {
        r.tls = true;
        url.remove_prefix(9);
    } else {
        return fallisci(errore, "schema dell'indirizzo Redis non supportato");
    }
    // Query and fragment: only `db` is understood.
    std::string_view query;
    // Cut before the credentials are looked at, as is '/' below, so a password must write these
    // two as %3F and %2F.
    if (const auto q = url.find('?'); q != std::string_view::npos) {
        query = url.substr(q + 1);
        url = url.substr(0, q);
    }
    if (const auto h = query.find('#'); h != std::string_view::npos) {
        query = query.substr(0, h);
    }
    std::string_view percorso;
    if (const auto barra = url.find('/'); barra != std::string_view::npos) {
        percorso = url.substr(barra + 1);
        url = url.substr(0, barra);
    }
    // The password may hold '@': the host starts after the last one.
    if (const auto chiocciola = url.rfind('@'); chiocciola != std::string_view::npos) {
        // "u:p@ss@h:1" gives the credentials "u:p@ss" and leaves "h:1" for host and port.
        const std::string_view credenziali = url.substr(0, chiocciola);
        url = url.substr(chiocciola + 1);
        // The first ':' ends the user, so the password may hold more of them. "u@" leaves the
        // password unset, whereas "u:@" sets an empty one.
        const auto due_punti = credenziali.find(':');
        const auto utente = decodifica_percento(credenziali.substr(0, due_punti));
        if (!utente) {
            return fallisci(errore, "credenziali dell'indirizzo Redis non leggibili");
        }
        r.utente = *utente;
        if (due_punti != std::string_view::npos) {
            const auto password = decodifica_percento(credenziali.substr(due_punti + 1));
            if (!password) {
                return fallisci(errore, "credenziali dell'indirizzo Redis non leggibili");
            }
            r.password = *password;
        }
    }
    std::string_view porta;
    if (url.starts_with("[")) {
        const auto chiusa = url.find(']');
        if (chiusa == std::string_view::npos) {
            return fallisci(errore, "host dell'indirizzo Redis non valido");
        }
        // Brackets keep the colons of an IPv6 address apart from the port: "[::1]:6380" gives host
        // "::1" and port "6380".
        r.host = std::string(url.substr(1, chiusa - 1));
        const std::string_view resto = url.substr(chiusa + 1);
        if (!resto.empty()) {
            if (resto.front() != ':') {
                return fallisci(errore, "host dell'indirizzo Redis non valido");
            }
            porta = resto.substr(1);
        }
    } else if (const auto due_punti = url.rfind(':'); due_punti != std::string_view::npos) {
        r.host = std::string(url.substr(0, due_punti));
        porta = url.substr(due_punti + 1);
    } else {
        r.host = std::string(url);
    }
    if (r.host.empty()) {
        return fallisci(errore, "host dell'indirizzo Redis mancante");
    }
    // An empty port, as in "h:", keeps the default.
    if (!porta.empty()) {
        int p = 0;
        if (!numero(porta, p) || p <= 0 || p > 65535) {
            return fallisci(errore, "porta dell'indirizzo Redis non valida");
        }
        r.porta = static_cast<std::uint16_t>(p);
    }
    if (!percorso.empty() && !numero(percorso, r.database)) {
        return fallisci(errore, "database dell'indirizzo Redis non valido");
    }
    // Runs after the path, so a `db` here overrides it and the last one wins: "/2?db=5&db=7"
    // selects 7. Other keys are skipped, but an empty "db=" is an error.
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view coppia = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (coppia.starts_with("db=") && !numero(coppia.substr(3), r.database)) {
            return fallisci(errore, "database dell'indirizzo Redis non valido");
        }
    }
    // Checked once at the end, on whichever value has won.
    if (r.database < 0) {
        return fallisci(errore, "database dell'indirizzo Redis non valido");
    }
    return r;
}

} // namespace quillmere::feed
