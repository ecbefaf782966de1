#pragma once

#include "base/campi_json.h"

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPoint>
#include <QString>

class QMenu;
class QModelIndex;

namespace quillmere::board {
class PonteSegnaGiocata;
class TabelloneSurebet;
} // namespace quillmere::board

namespace quillmere::app {

// Shown when no browser took a bookmaker page.
inline const QString MESSAGGIO_BROWSER_NON_DISPONIBILE = QStringLiteral(
    "Impossibile aprire la pagina del bookmaker: nessun browser disponibile su questo sistema.");

// What the user does with a board row directly: a double click opens the leg's page, the
// context menu opens every leg, hides the surebet, marks a leg or covers it at once.
class AzioniRiga final : public QObject {
    Q_OBJECT
public:
    struct Dipendenze {
        board::TabelloneSurebet* tabellone = nullptr;
        board::PonteSegnaGiocata* ponte_segna = nullptr;
        const quillmere::json* config = nullptr;
        // Opens an address in the browser; the platform's by default.
        std::function<bool(const std::string&)> apri_url;
        // Tells the user something went wrong, in the status bar; nothing by default.
        std::function<void(const QString&)> avvisa;
    };

    explicit AzioniRiga(Dipendenze dipendenze, QObject* parent = nullptr);

    // Lines of the board are the tree's indexes.
    void _doppio_click_riga(const QModelIndex& indice);
    // "Apri book" of the detail panel: the leg's sub-row of the selected surebet.
    void _lab_apri_book_da_dettaglio(int indice);
    void _menu_contestuale_riga(const QPoint& posizione);
    // The row menu of a line, or nullptr when it belongs to no surebet row.
    std::unique_ptr<QMenu> menu_per_item(const QModelIndex& indice);
    // Where Shift+F10 or the Menu key opens the row menu: the middle of the current row.
    QPoint posizione_menu_da_tastiera() const;

private:
    // Opens a line's page with its odds to highlight; true when it had a page.
    bool apri_pagina_item(const QModelIndex& indice);
    void apri_tutte_le_gambe(const std::string& chiave);
    // Opens one highlighted page; when nothing could open it, the user is told.
    void apri(const std::string& url, const quillmere::json& quota);

    Dipendenze dip_;
};

} // namespace quillmere::app
