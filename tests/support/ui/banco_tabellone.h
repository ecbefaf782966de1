#pragma once

#include "board/ui/tabellone_surebet.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QModelIndex>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

namespace quillmere::test {

// What a test board differs in; the rest is the same for every test.
struct OpzioniBanco {
    json config = json{{"budget", 100.0}};
    board::MappaSaldi saldi{};
    // The board's clock reads `BancoTabellone::ora`, set here; without it the board keeps the
    // real time.
    std::optional<double> ora{};
    board::Notificatore* notificatore = nullptr;
    // Called when the board saw filter values it did not know (the window saves then).
    std::function<void()> salva_config{};
    QWidget* genitore = nullptr;
    // Off: the program's own logos, as the window paints them.
    bool icone_vuote = true;
};

// One line of the board as the model tells it (hidden rows included): a surebet row, a leg or an
// alternative. What a test reads is what `data(index, role)` answers.
class Linea {
public:
    Linea() = default;
    Linea(const board::TabelloneSurebet* tabellone, QModelIndex indice)
        : tabellone_(tabellone)
        , indice_(indice) {}

    bool valida() const { return indice_.isValid(); }
    QModelIndex indice() const { return indice_; }
    QVariant data(int colonna, int ruolo) const {
        return indice_.siblingAtColumn(colonna).data(ruolo);
    }
    QString text(int colonna) const { return data(colonna, Qt::DisplayRole).toString(); }
    QString toolTip(int colonna) const { return data(colonna, Qt::ToolTipRole).toString(); }
    QBrush foreground(int colonna) const;
    QBrush background(int colonna) const;
    QFont font(int colonna) const;
    QIcon icon(int colonna) const;
    int childCount() const;
    Linea child(int n) const;
    // Not shown by the tree: the filters, a hand or every leg dropped hid its surebet row.
    bool isHidden() const;

private:
    const board::TabelloneSurebet* tabellone_ = nullptr;
    QModelIndex indice_;
};

// The surebet row of a key on any board; an invalid line for an unknown key.
Linea linea(const board::TabelloneSurebet& tabellone, const std::string& chiave);

// A board whose settings, balances and clock are public fields a test changes between steps;
// logos come from an empty folder of its own.
class BancoTabellone {
public:
    explicit BancoTabellone(OpzioniBanco opzioni = {});

    QTemporaryDir assets;
    IconeBookmaker icone{assets.path()};
    json config;
    board::MappaSaldi saldi{};
    double ora = 0.0;
    std::unique_ptr<board::TabelloneSurebet> tabellone;

    // The surebet row of a key; an invalid line for an unknown key.
    Linea riga(const std::string& chiave) const;
    // The keys of the rows the tree shows, top to bottom.
    QStringList ordine() const;
    // Every surebet row: those the tree shows, top to bottom, then the hidden ones, newest first.
    std::vector<Linea> righe_albero() const;
};

} // namespace quillmere::test
