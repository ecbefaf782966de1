#pragma once

#include "board/ui/tabellone_surebet.h"

#include <functional>
#include <memory>
#include <optional>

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
    std::function<void()> salva_config{};
    QWidget* genitore = nullptr;
    // Off: the program's own logos, as the window paints them.
    bool icone_vuote = true;
};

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
};

} // namespace quillmere::test
