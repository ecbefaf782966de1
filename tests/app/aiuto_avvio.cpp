// Child process of the start-up tests: each mode exercises one start-up behaviour
// that needs a process of its own (closed standard streams, a fatal end).
#include "app/flussi_output.h"
#include "app/rapporto_crash.h"
#include "app/ui/applicazione.h"
#include "app/ui/errore_fatale.h"
#include "base/log.h"
#include "base/vornic_config.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ALLOCATORE_NOSTRO = false;
void guasto_nell_allocazione() {}
#else
constexpr bool ALLOCATORE_NOSTRO = true;

// A fault while "holding" the allocator: any later allocation (from the crash
// handler) waits for ever, as it would on the real allocator's lock.
volatile sig_atomic_t allocatore_tenuto = 0;
volatile sig_atomic_t guasto_alla_prossima = 0;

void attendi_per_sempre() {
    for (;;) {
        ::pause();
    }
}

void controlla_allocatore() {
    if (allocatore_tenuto) {
        attendi_per_sempre();
    }
    if (guasto_alla_prossima) {
        guasto_alla_prossima = 0;
        allocatore_tenuto = 1;
        std::raise(SIGSEGV);
    }
}

void guasto_nell_allocazione() {
    guasto_alla_prossima = 1;
    void* volatile p = std::malloc(32);
    std::free(p);
}
#endif

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t n) {
    controlla_allocatore();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m) {
    controlla_allocatore();
    return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n) {
    controlla_allocatore();
    return __libc_realloc(p, n);
}
}
#endif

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
    if (modo == "segnale-in-malloc") {
        if (!ALLOCATORE_NOSTRO) {
            return 3;
        }
        installa_gestori_crash();
        guasto_nell_allocazione();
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
