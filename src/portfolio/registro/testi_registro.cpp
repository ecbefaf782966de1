#include "portfolio/registro/testi_registro.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/tempo_iso.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "portfolio/registro/righe_registro.h"
#include "portfolio/ritorno_gamba.h"

#include <algorithm>

#include <QDateTime>
#include <QString>

namespace quillmere::portfolio {

namespace {

// Built on first use and kept for the whole run, so references to the map or its entries stay
// valid.
const ColoriRegistro& colori_notte() {
    static const ColoriRegistro c = {
        {"testo", "#E2E8F0"},
        {"muted", "#7C8AA3"},
        {"vinta_testo", "#4ADE80"},
        {"persa_testo", "#F87171"},
        {"pnl_pos", "#4ADE80"},
        {"pnl_neg", "#F87171"},
        {"pnl_zero", "#94A3B8"},
        {"badge_vinta_bg", "#14532D"},
        {"badge_vinta_fg", "#BBF7D0"},
        {"badge_persa_bg", "#450A0A"},
        {"badge_persa_fg", "#FECACA"},
        {"badge_pareggio_bg", "#1F2937"},
        {"badge_pareggio_fg", "#D1D5DB"},
        {"badge_corso_bg", "#1E3A5F"},
        {"badge_corso_fg", "#BFDBFE"},
        {"badge_mancante_bg", "#452B08"},
        {"badge_mancante_fg", "#FDE68A"},
    };
    return c;
}

// Must have the same keys as the dark set: a key missing from one theme shows up there as black.
const ColoriRegistro& colori_chiari() {
    static const ColoriRegistro c = {
        {"testo", "#1E293B"},
        {"muted", "#94A3B8"},
        {"vinta_testo", "#15803D"},
        {"persa_testo", "#DC2626"},
        {"pnl_pos", "#15803D"},
        {"pnl_neg", "#DC2626"},
        {"pnl_zero", "#64748B"},
        {"badge_vinta_bg", "#DCFCE7"},
        {"badge_vinta_fg", "#166534"},
        {"badge_persa_bg", "#FEE2E2"},
        {"badge_persa_fg", "#991B1B"},
        {"badge_pareggio_bg", "#E5E7EB"},
        {"badge_pareggio_fg", "#374151"},
        {"badge_corso_bg", "#DBEAFE"},
        {"badge_corso_fg", "#1E3A8A"},
        {"badge_mancante_bg", "#FFFBEB"},
        {"badge_mancante_fg", "#92400E"},
    };
    return c;
}

// The result refers to an entry of `colori` or to the static black, so the map must outlive it; an
// unknown key gives black instead of throwing.
const std::string& colore(const ColoriRegistro& colori, std::string_view chiave) {
    static const std::string nero = "#000000";
    const auto it = colori.find(chiave);
    return it == colori.end() ? nero : it->second;
}

// `tipo` picks a pair of colours: `corso` reads `badge_corso_bg` and `badge_corso_fg`.
BadgeRisultato badge(std::string testo, const ColoriRegistro& colori, std::string_view tipo) {
    const std::string base = "badge_" + std::string(tipo);
    return {std::move(testo), colore(colori, base + "_bg"), colore(colori, base + "_fg")};
}

std::string html(const std::string& testo) {
    return QString::fromStdString(testo).toHtmlEscaped().toStdString();
}

// The odds of a leg as played, else as alerted.
std::optional<double> quota_gamba(const Documento& gamba) {
    // Played odds that do not read as a number also fall through to the alert odds.
    for (const char* chiave : {"quota_giocata", "quota_alert"}) {
        if (const auto it = gamba.find(chiave); it != gamba.end()) {
            if (auto v = numero(*it, Lettura::anche_testo)) {
                return v;
            }
        }
    }
    return std::nullopt;
}

std::string blocco_gamba(const Documento& sessione, const Documento& gamba, bool liquidata,
                         const ColoriRegistro& colori) {
    const std::string esito = testo_campo(gamba, "esito", "");
    const std::string book = testo_campo(gamba, "bookmaker", "");
    std::string testo = "<b>" + html(_etichetta_esito_mercato(esito, sessione)) + "</b> @ " +
                        html(book.empty() ? "?" : _etichetta_book(book));
    const auto stake_it = gamba.find("stake");
    const std::optional<double> stake =
        stake_it == gamba.end() ? std::nullopt : numero(*stake_it, Lettura::anche_testo);
    if (stake) {
        testo += " — " + testo_euro_attaccato(*stake, 2);
        if (const auto quota = quota_gamba(gamba)) {
            testo += " @ " + testo_quota_fissa(*quota, 2);
        }
        if (const double c = commissione_gamba(gamba); c > 0.0) {
            testo += " (comm. " + testo_percento(c, 2) + ")";
        }
    }
    std::string c = colore(colori, "testo");
    if (liquidata) {
        const auto vinta = gamba.find("vinta");
        if (vero_campo(gamba, "rimborsata")) {
            testo += "&nbsp;&nbsp;↩ rimborsata";
            c = colore(colori, "muted");
        } else if (vinta != gamba.end() && vinta->is_boolean()) {
            testo += vinta->get<bool>() ? "&nbsp;&nbsp;✓" : "&nbsp;&nbsp;✗";
            c = colore(colori, vinta->get<bool>() ? "vinta_testo" : "persa_testo");
        }
    }
    return "<div style=\"margin:3px 0;color:" + c + ";font-size:12px;\">" + testo + "</div>";
}

} // namespace

std::string _etichetta_book(std::string_view chiave) {
    return chiave.empty() ? std::string() : etichetta_book(std::string(chiave));
}

const ColoriRegistro& _colori_registro(std::string_view tema) {
    return tema == "notte" ? colori_notte() : colori_chiari();
}

BadgeRisultato _badge_risultato_sessione(const Documento& sessione, const ColoriRegistro& colori) {
    const std::string stato = testo_campo(sessione, "stato", "");
    if (stato == STATO_LIQUIDATA) {
        const double pnl = numero_o(sessione, "pnl_realizzato", 0.0, Lettura::anche_testo);
        // The band of half a cent on each side absorbs floating-point residue: 0.004 is a draw,
        // 0.01 a win.
        if (pnl > 0.005) {
            return badge("✓ Vinta", colori, "vinta");
        }
        if (pnl < -0.005) {
            return badge("✗ Persa", colori, "persa");
        }
        return badge("= Pareggio", colori, "pareggio");
    }
    if (stato == STATO_SPEZZATA) {
        return badge("⚠ Gamba mancante", colori, "mancante");
    }
    // Any state other than settled or with a leg missing ends here, an empty one included.
    return badge("● In corso", colori, "corso");
}

BadgeRisultato badge_realizzato(double pnl, const ColoriRegistro& colori) {
    const char* tipo = pnl > 0.005 ? "vinta" : (pnl < -0.005 ? "persa" : "pareggio");
    return badge("Realizzato: " + testo_euro(pnl, 2, Segno::sempre), colori, tipo);
}

const std::string& colore_pnl(double pnl, const ColoriRegistro& colori) {
    return colore(colori, pnl > 0.005 ? "pnl_pos" : (pnl < -0.005 ? "pnl_neg" : "pnl_zero"));
}

std::string _formatta_istante_locale(std::string_view testo, bool secondi) {
    const std::string_view t = rifila(testo);
    if (t.empty()) {
        return {};
    }
    const QDateTime quando = base::data_ora_da_iso(t, base::SenzaOffset::locale);
    if (!quando.isValid()) {
        // Cut as a `QString`, so a multi-byte character is not split at a byte; 16 characters are
        // enough for `2024-05-01T10:30`.
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).left(16).toStdString();
    }
    const QString formato =
        secondi ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : QStringLiteral("dd/MM/yyyy HH:mm");
    return quando.toLocalTime().toString(formato).toStdString();
}

std::string _html_gambe_registro(const Documento& sessione, const ColoriRegistro& colori) {
    std::string risultato;
    const bool liquidata = testo_campo(sessione, "stato", "") == STATO_LIQUIDATA;
    if (const auto g = sessione.find("gambe"); g != sessione.end() && g->is_array()) {
        for (const auto& gamba : *g) {
            const std::string stato = testo_campo(gamba, "stato", "");
            // The same rule as `gambe_visibili`; the two must agree for a row height based on that
            // count to fit the blocks.
            if (stato == GAMBA_NON_FATTA || stato == GAMBA_IN_ATTESA) {
                continue;
            }
            risultato += blocco_gamba(sessione, gamba, liquidata, colori);
        }
    }
    return risultato.empty() ? "—" : risultato;
}

// No leg takes the room of one, for the dash: 0 and 1 give 56, 3 gives 116.
int altezza_riga_registro(int gambe) {
    return std::max(48, 26 + 30 * std::max(gambe, 1));
}

} // namespace quillmere::portfolio
