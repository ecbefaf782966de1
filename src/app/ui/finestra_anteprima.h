#pragma once

#include <QMainWindow>

namespace quillmere::app {

class HeaderBar;

// A stand-in main window for the development option --anteprima: the header bar (with the
// configured budget) over an empty body; "Esci" returns to the access flow.
class FinestraAnteprima final : public QMainWindow {
    Q_OBJECT

public:
    FinestraAnteprima(const QString& tema, double budget, QWidget* parent = nullptr);

    bool _riapri_login = false;
    HeaderBar* header() const { return header_; }

private:
    HeaderBar* header_ = nullptr;
};

} // namespace quillmere::app
