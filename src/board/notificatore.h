#pragma once

#include "base/campi_json.h"

#include <map>
#include <string>
#include <vector>

namespace quillmere::board {

// A full message the board handled for a row: the notifier decides whether it is news.
struct OpportunitaVista {
    std::string chiave;
    bool nuova = false;      // the message created the row
    bool ripristino = false; // from the snapshot read at start
    bool mostrabile = false; // the row shows: neither hidden by hand nor by its filters
};

// Notifies the user of a new opportunity (sound and, when enabled, the bookmakers' pages), at
// most once per cool-down for the same row.
class Notificatore {
public:
    virtual ~Notificatore() = default;
    virtual void _segnala_opportunita(const json& surebet) = 0;
    // Opportunities that arrived together, in arrival order; by default each one in turn.
    virtual void _segnala_opportunita_insieme(const std::vector<json>& surebet) {
        for (const json& s : surebet) {
            _segnala_opportunita(s);
        }
    }

    // True when the row is to be notified now, which then counts as its last notification. A
    // row restored from the snapshot counts as notified when it was restored.
    bool ammetti(const OpportunitaVista& vista, double adesso, double cooldown_secondi);
    // The row is gone: a later message with its key is a new row, never notified.
    void dimentica(const std::string& chiave);

private:
    std::map<std::string, double> ultima_azione_;
};

} // namespace quillmere::board
