#include "base/colori_tema.h"

namespace quillmere::base {

namespace {

ColoriTema& condivisi() {
    static ColoriTema c = colori_per_tema(QStringLiteral("notte"));
    return c;
}

struct StileBottone {
    const char* sfondo;
    const char* testo;
    const char* bordo;
};

QString regola_bottone(const StileBottone& s, const char* geometria) {
    // The four-argument `arg` fills all the places in one pass, so a percent sign in an inserted
    // value is not taken for a place.
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; "
                          "border-radius: 6px; font-size: 12px; %4 }")
        .arg(QLatin1String(s.sfondo), QLatin1String(s.testo), QLatin1String(s.bordo),
             QLatin1String(geometria));
}

} // namespace

QColor ColoriTema::colore_rischio(const QString& livello) const {
    return rischio.value(livello, testo_default);
}

ColoriTema colori_per_tema(const QString& tema) {
    const bool notte = tema == QLatin1String("notte");
    ColoriTema c;
    c.tema = notte ? QStringLiteral("notte") : QStringLiteral("giorno");
    c.quota_salita = QColor(notte ? "#4ADE80" : "#15803D");
    c.quota_scesa = QColor(notte ? "#F87171" : "#DC2626");
    c.link = QColor(notte ? "#60A5FA" : "#1D4ED8");
    c.testo_muted = QColor(notte ? "#94A3B8" : "#475569");
    c.testo_default = QColor(notte ? "#CBD5E1" : "#1E293B");
    c.a_rischio_rimozione = QColor(notte ? "#422006" : "#FEF3C7");
    c.quota_tolta = QColor(notte ? "#FBBF24" : "#e0b23c");
    c.rischio.insert(QStringLiteral("Basso"), QColor(notte ? "#4ADE80" : "#15803D"));
    c.rischio.insert(QStringLiteral("Medio"), QColor(notte ? "#FBBF24" : "#e0b23c"));
    c.rischio.insert(QStringLiteral("Alto"), QColor(notte ? "#F87171" : "#DC2626"));
    return c;
}

const ColoriTema& colori_tema() {
    return condivisi();
}

void _imposta_colori_tema(const QString& tema) {
    condivisi() = colori_per_tema(tema);
}

QMap<QString, QString> _colori_dettaglio(const QString& tema) {
    const bool n = tema == QLatin1String("notte");
    QMap<QString, QString> c;
    // Takes the night value first, then the day one: for "giorno" the role "val" stores "#0F172A".
    const auto metti = [&c, n](const char* ruolo, const char* notte, const char* giorno) {
        c.insert(QLatin1String(ruolo), QLatin1String(n ? notte : giorno));
    };
    metti("titolo", "#F1F5F9", "#0F172A");
    metti("caption", "#94A3B8", "#475569");
    metti("card_bg", "#1A2740", "#F8FAFC");
    metti("card_border", "#2A3A52", "#E2E8F0");
    metti("val", "#F1F5F9", "#0F172A");
    metti("table_fg", "#E2E8F0", "#1E293B");
    // Kept apart from the board's colour of the same name: by day this is #B45309, there #e0b23c.
    metti("quota_tolta", "#FBBF24", "#B45309");
    metti("quota_salita", "#4ADE80", "#15803D");
    metti("quota_scesa", "#F87171", "#DC2626");
    metti("avviso_bg", "#452B08", "#FFFBEB");
    metti("avviso_border", "#F59E0B", "#FBBF24");
    metti("avviso_fg", "#FDE68A", "#92400E");
    metti("info_bg", "#1E3A5F", "#EFF6FF");
    metti("info_border", "#3B82F6", "#93C5FD");
    metti("info_fg", "#BFDBFE", "#1D4ED8");
    metti("danger_bg", "#450A0A", "#FEE2E2");
    metti("danger_border", "#EF4444", "#EF4444");
    metti("danger_fg", "#FECACA", "#991B1B");

    const StileBottone disabilitato = n ? StileBottone{"#1F2937", "#6B7280", "#374151"}
                                        : StileBottone{"#E5E7EB", "#9CA3AF", "#D1D5DB"};
    const QString regola_disabilitato =
        QStringLiteral(
            "QPushButton:disabled { background-color: %1; color: %2; border: 1px solid %3; }")
            .arg(QLatin1String(disabilitato.sfondo), QLatin1String(disabilitato.testo),
                 QLatin1String(disabilitato.bordo));
    const auto bottone = [&](const char* ruolo, StileBottone notte, StileBottone giorno,
                             const char* geometria) {
        // The disabled rule sets only the colours and the border, so the padding and minimum sizes
        // of the first rule still hold and a disabled button keeps its size.
        c.insert(QLatin1String(ruolo), regola_bottone(n ? notte : giorno, geometria) +
                                           QLatin1Char(' ') + regola_disabilitato);
    };
    bottone("btn_apri", {"#1E3A5F", "#BFDBFE", "#3B82F6"}, {"#EFF6FF", "#1D4ED8", "#93C5FD"},
            "padding: 4px 10px; font-weight: 600; min-height: 30px; min-width: 78px;");
    bottone("btn_segna", {"#14532D", "#BBF7D0", "#22C55E"}, {"#F0FDF4", "#166534", "#86EFAC"},
            "padding: 4px 10px; font-weight: 600; min-height: 30px; min-width: 58px;");
    bottone("btn_copertura", {"#452B08", "#FDE68A", "#F59E0B"}, {"#FFFBEB", "#92400E", "#FBBF24"},
            "padding: 3px 8px; font-weight: 600; min-height: 44px; min-width: 110px;");
    bottone("btn_copertura_emergenza", {"#450A0A", "#FECACA", "#EF4444"},
            {"#FEE2E2", "#991B1B", "#EF4444"},
            "padding: 3px 8px; font-weight: 700; min-height: 44px; min-width: 110px;");
    c.insert(QStringLiteral("btn_disabilitato"), regola_disabilitato);
    return c;
}

} // namespace quillmere::base
