#pragma once

#include "portfolio/ui/messaggi_portafoglio.h"

#include <QDialog>

namespace quillmere::portfolio {

class Archivio;
class PannelloConti;

// The accounts panel in a window of its own.
class FinestraConti final : public QDialog {
    Q_OBJECT
public:
    explicit FinestraConti(Archivio& archivio, QWidget* parent = nullptr,
                           MessaggiPortafoglio messaggi = {});

    PannelloConti* pannello() const { return pannello_; }

private:
    PannelloConti* pannello_;
};

} // namespace quillmere::portfolio
