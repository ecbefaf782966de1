#include "app/finestra/segnalazione_finestra.h"

#include "app/finestra/azioni_riga.h"
#include "base/lettura_config.h"
#include "board/notifiche/audio_alert.h"
#include "board/notifiche/url_evidenziazione.h"
#include "board/ui/notifica_desktop.h"
#include "board/ui/tabellone_surebet.h"
#include "platform/browser.h"

#include <optional>
#include <string>

namespace quillmere::app {

SegnalazioneFinestra::SegnalazioneFinestra(Dipendenze dip, QObject* parent)
    : QObject(parent)
    , dip_(std::move(dip)) {}

void SegnalazioneFinestra::segnala(const quillmere::json& surebet) {
    suona();
    apri_pagine_gambe(surebet);
    notifica_sul_desktop(surebet);
}

void SegnalazioneFinestra::segnala_insieme(const std::vector<quillmere::json>& surebet) {
    // An empty batch must stop here: it would play a sound for nothing, and back() on an empty
    // vector is undefined.
    if (surebet.empty()) {
        return;
    }
    suona();
    for (const auto& s : surebet) {
        apri_pagine_gambe(s);
    }
    // One notification per batch: the latest arrival.
    notifica_sul_desktop(surebet.back());
}

void SegnalazioneFinestra::suona() {
    if (base::leggi_bool(*dip_.config, "audio_attivo")) {
        dip_.audio->suona(
            QString::fromStdString(base::leggi_testo(*dip_.config, "suono_notifica")));
    }
}

void SegnalazioneFinestra::notifica_sul_desktop(const quillmere::json& surebet) {
    if (!base::leggi_bool(*dip_.config, "notifica_desktop_attiva")) {
        return;
    }
    const std::string chiave = quillmere::testo_campo(surebet, "id");
    const board::RigaTabellone* r = chiave.empty() ? nullptr : dip_.tabellone->record(chiave);
    std::optional<double> profitto;
    if (r != nullptr && r->risultato) {
        profitto = r->risultato->stake.profitto_reale_pct;
    }
    dip_.notifica->mostra(chiave, surebet, profitto);
}

void SegnalazioneFinestra::apri_pagine_gambe(const quillmere::json& surebet) {
    if (!base::leggi_bool(*dip_.config, "apri_browser_automatico")) {
        return;
    }
    // A leg without a url is skipped silently, and a failed opening does not stop the legs after
    // it. With three legs, one lacking a url and one failing to open, two openings are tried and
    // one notice appears.
    for (const auto& g : array_campo(surebet, "gambe")) {
        const std::string url = testo_campo(g, "url");
        if (!url.empty() &&
            !platform::apri_url(board::_url_con_evidenziazione(url, campo_o(g, "quota")))) {
            dip_.avvisa(MESSAGGIO_BROWSER_NON_DISPONIBILE);
        }
    }
}

} // namespace quillmere::app
