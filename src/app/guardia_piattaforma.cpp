/*
 * Holds back Qt's messages while the guard lives and turns a fatal one into a single readable line
 * and an immediate exit. The constructor installs the handler, the static handler finds the guard
 * through g_attiva, and the destructor puts the old handler back and replays what was held, in
 * order. With one global pointer, one guard at a time can be alive.
 */
#include "app/guardia_piattaforma.h"

#include "base/testo.h"

#include <cstdio>
#include <cstdlib>

#include <QByteArray>

namespace quillmere::app {

namespace {

// Qt's handler is a plain function: it reaches the guard that is alive through this pointer.
GuardiaPiattaforma* g_attiva = nullptr;

QString prima_riga(const QString& testo) {
    return rifila(testo.section(QLatin1Char('\n'), 0, 0));
}

QString riga_errore(const QString& programma, const QString& motivo) {
    return programma + QStringLiteral(": interfaccia grafica non disponibile (") + motivo +
           QStringLiteral("): avvia il programma in una sessione grafica o con xvfb-run");
}

} // namespace

GuardiaPiattaforma::GuardiaPiattaforma(QString programma)
    : programma_(std::move(programma)) {
    // Set before the handler is installed: the handler drops a message when it finds no guard.
    g_attiva = this;
    precedente_ = qInstallMessageHandler(&GuardiaPiattaforma::gestore);
}

GuardiaPiattaforma::~GuardiaPiattaforma() {
    // Restored before the replay, so a message raised meanwhile cannot be appended to the list
    // being walked.
    qInstallMessageHandler(precedente_);
    g_attiva = nullptr;
    for (const Trattenuto& t : trattenuti_) {
        // The context stores just the character pointer, so this byte array has to stay alive
        // until the handler has been called.
        const QByteArray categoria = t.categoria.toUtf8();
        const QMessageLogContext contesto(nullptr, 0, nullptr, categoria.constData());
        if (precedente_ != nullptr) {
            precedente_(t.tipo, contesto, t.testo);
        } else {
            std::fprintf(stderr, "%s\n", t.testo.toLocal8Bit().constData());
        }
    }
}

void GuardiaPiattaforma::gestore(QtMsgType tipo, const QMessageLogContext& contesto,
                                 const QString& testo) {
    GuardiaPiattaforma* g = g_attiva;
    if (g == nullptr) {
        return;
    }
    if (tipo != QtFatalMsg) {
        g->trattenuti_.push_back(
            {tipo, QString::fromUtf8(contesto.category ? contesto.category : ""), testo});
        return;
    }
    // The first held message says why ("could not connect to display"); Qt's fatal text
    // only that no platform plugin started.
    const QString motivo =
        g->trattenuti_.isEmpty() ? prima_riga(testo) : prima_riga(g->trattenuti_.front().testo);
    const QByteArray riga = (riga_errore(g->programma_, motivo) + QLatin1Char('\n')).toUtf8();
    std::fflush(stdout);
    std::fwrite(riga.constData(), 1, static_cast<std::size_t>(riga.size()), stderr);
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers and need not flush stdio, hence the explicit
    // flushes above.
    std::_Exit(1);
}

} // namespace quillmere::app
