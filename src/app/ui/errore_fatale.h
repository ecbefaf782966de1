#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace quillmere::app {

// Shows an error to the user; replaceable so that tests record it instead.
using MostraErrore = std::function<void(const QString& titolo, const QString& testo)>;
void imposta_mostra_errore(MostraErrore mostra);

// Reports an unexpected error: the text (the given one, or the report of the error
// being handled) goes to standard error and to the crash report, then a critical box
// "Quillmere - Errore" names the crash report and shows `messaggio`. Never throws.
void _mostra_e_registra_errore_fatale(std::string_view messaggio,
                                      std::optional<std::string> testo = std::nullopt);
void _mostra_e_registra_errore_fatale(const std::exception& eccezione,
                                      std::optional<std::string> testo = std::nullopt);

// The handler of errors that escape a slot or an event handler (see ApplicazioneQuillmere):
// formats the error and its stack and reports it. The program keeps running.
void _gestore_eccezioni_globale(std::exception_ptr eccezione);

// Thrown to end the process with `codice`; it passes the start-up's error handling unchanged.
struct UscitaRichiesta {
    int codice = 0;
};

// Runs `corpo`; an UscitaRichiesta gives its code, any other error is reported with
// `_mostra_e_registra_errore_fatale` and gives 1.
int esegui_protetto(const std::function<int()>& corpo);

} // namespace quillmere::app
