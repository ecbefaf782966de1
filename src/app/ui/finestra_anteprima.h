#pragma once

#include <QMainWindow>

namespace quillmere::app {

class HeaderBar;

// A stand-in main window for the development option --anteprima: the header bar over
// an empty body; "Esci" returns to the access flow.
class FinestraAnteprima final : public QMainWindow {
    Q_OBJECT

public:
    explicit FinestraAnteprima(const QString& tema, QWidget* parent = nullptr);

    bool _riapri_login = false;

private:
    HeaderBar* _header = nullptr;
};

} // namespace quillmere::app
