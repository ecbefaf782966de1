// Child process of the start-up tests: each mode exercises one start-up behaviour
// that needs a process of its own (closed standard streams, a fatal end).
#include "app/flussi_output.h"
#include "app/rapporto_crash.h"
#include "app/ui/applicazione.h"
#include "app/ui/gui_client.h"
#include "base/log.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

#include <QPushButton>
#include <QTest>

using namespace quillmere;
using namespace quillmere::app;
using namespace quillmere::base;

namespace {

void lancia() {
    throw std::runtime_error("guasto in un distruttore");
}

void (*volatile da_lanciare)() = lancia;

void lancia_senza_rimedio() noexcept {
    da_lanciare();
}

} // namespace

int main(int argc, char** argv) {
    const std::string modo = argc > 1 ? argv[1] : "";
    if (modo == "senza-console" || modo == "con-console") {
        if (modo == "senza-console") {
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
        }
        _prepara_flussi_di_output();
        log_riga("[aiuto] prima riga");
        std::fputs("[aiuto] su standard error\n", stderr);
        return 0;
    }
    if (modo == "terminate" || modo == "segnale") {
        installa_gestori_crash();
        if (modo == "terminate") {
            lancia_senza_rimedio();
        }
        std::raise(SIGSEGV);
        return 0;
    }
    if (modo == "notify") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ApplicazioneQuillmere app(argc, argv);
        imposta_mostra_errore([](const QString& titolo, const QString& testo) {
            log_riga("BOX " + titolo.toStdString() + "|" + testo.toStdString());
        });
        QPushButton bottone(QStringLiteral("Prova"));
        int clic = 0;
        QObject::connect(&bottone, &QPushButton::clicked, [&clic] {
            if (++clic <= 2) {
                throw std::runtime_error("errore nel gestore " + std::to_string(clic));
            }
        });
        bottone.show();
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(&bottone, Qt::LeftButton);
        }
        log_riga("clic " + std::to_string(clic));
        return clic == 3 ? 0 : 1;
    }
    return 2;
}
