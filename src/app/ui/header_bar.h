#pragma once

#include "base/ui/etichetta_troncata.h"

#include <map>

#include <QString>
#include <QWidget>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace quillmere::app {

inline constexpr int PAUSA_BUDGET_MS = 300;

// The bar across the top of the main window: brand, navigation, theme buttons,
// budget field, balance chips, account and logout.
class HeaderBar final : public QWidget {
    Q_OBJECT

public:
    explicit HeaderBar(QWidget* parent = nullptr);

    // Stores the theme ("notte", anything else "giorno") and marks its button active.
    void set_tema(const QString& tema);
    // Marks the navigation button of `chiave` active, the others not.
    void set_nav_active(const QString& chiave);

    QString tema() const { return tema_; }
    QPushButton* pulsante_nav(const QString& chiave) const;
    QPushButton* pulsante_giorno() const { return btn_giorno_; }
    QPushButton* pulsante_notte() const { return btn_notte_; }
    QPushButton* pulsante_account() const { return btn_account_; }
    QPushButton* pulsante_esci() const { return btn_esci_; }

    // Budget field, 1 to 1 000 000 whole euro ("budget"); typed digits apply after
    // PAUSA_BUDGET_MS without typing.
    QDoubleSpinBox* spin_puntata = nullptr;
    // Balance chips, written by the main window from the portfolio.
    base::EtichettaTroncata* lbl_conti = nullptr;
    base::EtichettaTroncata* lbl_in_gioco = nullptr;

signals:
    void nav_clicked(const QString& chiave);
    void tema_changed(const QString& tema);
    void account_clicked();
    void logout_clicked();

private:
    void clic_tema(const QString& tema);

    QString tema_ = QStringLiteral("notte");
    std::map<QString, QPushButton*> nav_;
    QPushButton* btn_giorno_ = nullptr;
    QPushButton* btn_notte_ = nullptr;
    QPushButton* btn_account_ = nullptr;
    QPushButton* btn_esci_ = nullptr;
};

} // namespace quillmere::app
