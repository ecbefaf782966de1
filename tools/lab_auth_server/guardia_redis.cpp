/*
 * Detects a restarted Redis by its run_id and gives the users of the active sessions back to it.
 * controlla compares the id with the last one handled and calls ricrea when they differ; the new
 * id is stored only after success, so a failure is retried on the next call.
 */
#include "guardia_redis.h"

#include "base/log.h"

namespace quillmere::lab_auth_server {

GuardiaRedis::GuardiaRedis(ArchivioAuth& archivio, AdminRedis& redis, std::mutex& mutex_utenti)
    : archivio_(archivio)
    , redis_(redis)
    , mutex_utenti_(mutex_utenti) {}

// Both failure paths share the flag, so repeated attempts do not fill the log.
void GuardiaRedis::segnala_una_volta(const std::string& riga) {
    if (!segnalato_) {
        log_riga("[lab_auth_server] " + riga);
        segnalato_ = true;
    }
}

void GuardiaRedis::controlla(std::int64_t adesso) {
    std::string errore;
    const auto id = redis_.id_esecuzione(errore);
    if (!id) {
        segnala_una_volta("Redis non raggiungibile (" + errore +
                          "): al suo ritorno gli utenti delle sessioni attive saranno ricreati.");
        return;
    }
    if (*id == run_id_) {
        return;
    }
    std::size_t ricreati = 0;
    if (!ricrea(adesso, ricreati, errore)) {
        segnala_una_volta("Utenti delle sessioni non ricreati: " + errore + " (riprovo).");
        return;
    }
    log_riga(std::string("[lab_auth_server] ") +
             (run_id_.empty() ? "Redis raggiunto" : "Redis ripartito") +
             ": utenti delle sessioni attive ricreati: " + std::to_string(ricreati));
    run_id_ = *id;
    segnalato_ = false;
}

bool GuardiaRedis::ricrea(std::int64_t adesso, std::size_t& ricreati, std::string& errore) {
    // Held from reading the sessions to the last deletion, so code that takes the same mutex
    // cannot change users halfway through.
    const std::lock_guard lock(mutex_utenti_);
    const auto sessioni = archivio_.sessioni_attive(adesso);
    std::vector<AdminRedis::UtenteDaRicreare> utenti;
    for (const auto& s : sessioni) {
        // Without a hash the session's user is still being created by its sign-in.
        if (!s.hash_redis.empty()) {
            utenti.push_back({s.utente_redis, s.hash_redis});
        }
    }
    if (!redis_.ricrea_utenti_sessione(utenti, errore)) {
        return false;
    }
    // A session closed meanwhile from another process must not keep the user given back.
    for (const auto& s : sessioni) {
        // Uses the same adesso as the first query, so a session fails here because it was closed,
        // removed or lost its account, not because time has passed. Its user is deleted again,
        // though ricreati still counts it.
        if (!archivio_.sessione_valida(s.hash_token, adesso)) {
            std::string ignorato;
            redis_.elimina_utente(s.utente_redis, ignorato);
        }
    }
    ricreati = utenti.size();
    return true;
}

} // namespace quillmere::lab_auth_server
