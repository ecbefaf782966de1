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

    QString tema() const { return _tema; }
    QPushButton* pulsante_nav(const QString& chiave) const;
    QPushButton* pulsante_giorno() const { return _btn_giorno; }
    QPushButton* pulsante_notte() const { return _btn_notte; }
    QPushButton* pulsante_account() const { return _btn_account; }
    QPushButton* pulsante_esci() const { return _btn_esci; }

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
    void _clic_tema(const QString& tema);

    QString _tema = QStringLiteral("notte");
    std::map<QString, QPushButton*> _nav;
    QPushButton* _btn_giorno = nullptr;
    QPushButton* _btn_notte = nullptr;
    QPushButton* _btn_account = nullptr;
    QPushButton* _btn_esci = nullptr;
};

} // namespace quillmere::app
