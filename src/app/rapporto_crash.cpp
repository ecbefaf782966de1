#include "app/rapporto_crash.h"

#include "app/traccia_lanci.h"
#include "base/cartella_dati.h"
#include "base/motivo_sistema.h"
#include "platform/nativo/guasti.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace quillmere::app {

namespace {

constexpr const char* NOME_CRASH = "gui_client_crash.txt";

std::mutex& mutex_crash() {
    // A function-local static is built on first use, so the lock is ready even if a crash comes
    // during static initialisation.
    static std::mutex m;
    return m;
}

std::string intestazione() {
    const std::tm locale = platform::nativo::ora_locale(std::time(nullptr));
    std::array<char, 64> buf{};
    // The date takes 19 characters plus the terminator, well within 64, as in "2024-01-31
    // 08:05:09".
    std::strftime(buf.data(), buf.size(), "%Y-%m-%d %H:%M:%S", &locale);
    return std::string("\n--- ") + buf.data() + " ---\n";
}

[[noreturn]] void gestore_terminate() {
    std::string testo = "std::terminate";
    if (const auto corrente = std::current_exception()) {
        const auto d = descrivi_eccezione(corrente);
        testo = "std::terminate con un errore non gestito: " + d.testo;
    } else {
        testo += " senza un errore in corso\nStack:\n" + testo_stack(1);
    }
    // Standard error comes first, so the report is already out if writing the file fails.
    std::fputs(testo.c_str(), stderr);
    std::fputc('\n', stderr);
    scrivi_voce_crash(testo);
    // The abort below is ours: it must not write a second entry.
    platform::nativo::lascia_interruzione_predefinita();
    std::abort();
}

} // namespace

std::filesystem::path percorso_rapporto_crash() {
    return cartella_base() / NOME_CRASH;
}

std::string testo_stack(int salta) {
    // The added 1 hides this function's own frame. A caller that passes 1 hides itself as well, so
    // stack_corrente receives 2.
    return platform::nativo::stack_corrente(salta + 1);
}

DescrizioneErrore descrivi_eccezione(std::exception_ptr eccezione) {
    DescrizioneErrore d;
    std::string tipo;
    std::vector<void*> al_lancio;
    try {
        // A null pointer throws nothing and falls through to the unknown-error texts below.
        if (eccezione) {
            std::rethrow_exception(eccezione);
        }
        d.messaggio = "errore sconosciuto";
        tipo = "?";
    } catch (const std::exception& e) {
        d.messaggio = e.what();
        tipo = platform::nativo::nome_leggibile(typeid(e).name());
        // The cast to void gives the address of the complete object, while e may refer to a base
        // part at another address. stack_del_lancio compares addresses, so the match needs the
        // complete one.
        al_lancio = stack_del_lancio(dynamic_cast<const void*>(&e));
    } catch (...) {
        tipo = platform::nativo::tipo_eccezione_in_corso();
        if (tipo.empty()) {
            tipo = "eccezione sconosciuta";
        }
        d.messaggio = "errore di tipo " + tipo;
    }
    d.testo = tipo + ": " + d.messaggio + "\n";
    if (!al_lancio.empty()) {
        d.testo += "Stack (dove l'errore e' nato):\n" + platform::nativo::testo_frame(al_lancio);
    }
    d.testo += "Stack (dove l'errore e' stato raccolto):\n" + testo_stack(1);
    return d;
}

bool scrivi_voce_crash(std::string_view testo, std::string* motivo) {
    const auto fallito = [motivo](std::string perche) {
        if (motivo != nullptr) {
            *motivo = std::move(perche);
        }
        return false;
    };
    const std::lock_guard lock(mutex_crash());
    std::filesystem::path percorso;
    try {
        percorso = percorso_rapporto_crash();
    } catch (const std::exception& e) {
        return fallito(e.what());
    }
    errno = 0;
    std::ofstream out(percorso, std::ios::binary | std::ios::app);
    if (!out) {
        return fallito(
            motivo_sistema(std::error_code(errno ? errno : EIO, std::generic_category())));
    }
    out << intestazione() << testo;
    if (testo.empty() || testo.back() != '\n') {
        out << '\n';
    }
    out.flush();
    if (!out) {
        return fallito(
            motivo_sistema(std::error_code(errno ? errno : EIO, std::generic_category())));
    }
    return true;
}

void installa_gestori_crash() {
    std::set_terminate(gestore_terminate);
    platform::nativo::installa_gestore_guasti(percorso_rapporto_crash());
}

} // namespace quillmere::app
