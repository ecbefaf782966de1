#pragma once

#include <functional>

class QEvent;
class QObject;

namespace quillmere::portfolio {

// A theme switch restyles the window before the configuration names the new theme: a panel
// that draws with the theme's colours redraws once the switch is over, and only when the theme
// now set is not the one it drew with.
class SeguiTema final {
public:
    SeguiTema(QObject& pannello, std::function<bool()> tema_cambiato,
              std::function<void()> ridisegna);

    // From the panel's changeEvent.
    void evento(const QEvent& evento);

private:
    QObject& pannello_;
    std::function<bool()> tema_cambiato_;
    std::function<void()> ridisegna_;
    bool in_arrivo_ = false;
};

} // namespace quillmere::portfolio
