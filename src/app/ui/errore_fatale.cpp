#include "app/ui/errore_fatale.h"

#include "app/rapporto_crash.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include <QApplication>
#include <QMessageBox>

namespace quillmere::app {

namespace {

std::mutex& mutex_mostra() {
    static std::mutex m;
    return m;
}

MostraErrore& mostra_impostata() {
    static MostraErrore m;
    return m;
}

void mostra_box(const QString& titolo, const QString& testo) {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char nome[] = "Quillmere";
        static char* argv[] = {nome, nullptr};
        new QApplication(argc, argv); // lives to the end of the process
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return; // a console-only application cannot show a box
    }
    QMessageBox::critical(nullptr, titolo, testo);
}

// The box names the report only when it was written; otherwise it says why it was not.
QString testo_errore_fatale(bool salvato, const std::string& motivo) {
    std::optional<QString> percorso;
    try {
        percorso = QString::fromStdString(percorso_rapporto_crash().string());
    } catch (const std::exception&) {
    }
    if (salvato && percorso) {
        return QStringLiteral("Si e' verificato un errore imprevisto ed e' stato salvato in:\n") +
               *percorso;
    }
    const QString perche = QString::fromStdString(motivo);
    if (!percorso) {
        return QStringLiteral("Si e' verificato un errore imprevisto. Non e' stato possibile "
                              "salvarlo: ") +
               perche + QStringLiteral(".");
    }
    return QStringLiteral("Si e' verificato un errore imprevisto. Non e' stato possibile "
                          "salvarlo in:\n") +
           *percorso + QStringLiteral("\n(") + perche + QStringLiteral(").");
}

} // namespace

void imposta_mostra_errore(MostraErrore mostra) {
    const std::lock_guard lock(mutex_mostra());
    mostra_impostata() = std::move(mostra);
}

void _mostra_e_registra_errore_fatale(std::string_view messaggio,
                                      std::optional<std::string> testo) {
    try {
        std::string report;
        if (testo) {
            report = std::move(*testo);
        } else if (const auto corrente = std::current_exception()) {
            report = descrivi_eccezione(corrente).testo;
        } else {
            report = std::string(messaggio) + "\nStack:\n" + testo_stack(1);
        }
        std::fputs(report.c_str(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        std::string motivo;
        const bool salvato = scrivi_voce_crash(report, &motivo);
        const QString testo_box =
            testo_errore_fatale(salvato, motivo) + QStringLiteral("\n\n") +
            QString::fromUtf8(messaggio.data(), static_cast<qsizetype>(messaggio.size()));
        MostraErrore mostra;
        {
            const std::lock_guard lock(mutex_mostra());
            mostra = mostra_impostata();
        }
        if (mostra) {
            mostra(QStringLiteral("Quillmere - Errore"), testo_box);
        } else {
            mostra_box(QStringLiteral("Quillmere - Errore"), testo_box);
        }
    } catch (...) {
        // The report has already gone as far as it could; nothing more to do.
    }
}

void _mostra_e_registra_errore_fatale(const std::exception& eccezione,
                                      std::optional<std::string> testo) {
    _mostra_e_registra_errore_fatale(std::string_view(eccezione.what()), std::move(testo));
}

void _gestore_eccezioni_globale(std::exception_ptr eccezione) {
    try {
        const auto d = descrivi_eccezione(eccezione);
        _mostra_e_registra_errore_fatale(d.messaggio, d.testo);
    } catch (...) {
    }
}

int esegui_protetto(const std::function<int()>& corpo) {
    try {
        return corpo();
    } catch (const UscitaRichiesta& uscita) {
        return uscita.codice;
    } catch (...) {
        _gestore_eccezioni_globale(std::current_exception());
        return 1;
    }
}

} // namespace quillmere::app
