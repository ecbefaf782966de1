#pragma once

#include "portfolio/documento.h"
#include "portfolio/ui/segui_tema.h"

#include <map>
#include <string>

#include <QString>
#include <QWidget>

class QLabel;
class QTabWidget;

namespace quillmere::portfolio {

class Archivio;
class CampiPeriodo;
class GraficoBarre;
class ModelloVociStatistiche;

// "Statistiche": the figures of the sessions settled in a period (settlement day, as the
// register's badge), bars of P&L by month and by bookmaker, and the breakdowns by bookmaker,
// sport, market and month; open sessions and the money in play apart.
class PannelloStatistiche final : public QWidget {
    Q_OBJECT
public:
    PannelloStatistiche(Archivio& archivio, nlohmann::ordered_json& config,
                        QWidget* parent = nullptr);

    bool is_dirty() const { return false; }
    bool salva() { return true; }
    void discard() { ricarica(); }
    void ricarica();
    void ricarica(nlohmann::ordered_json& config);

    CampiPeriodo* periodo() const { return periodo_; }
    // The value shown under a figure's caption ("Volume", "P&L realizzato"...).
    QLabel* valore(const QString& didascalia) const;
    GraficoBarre* grafico_mesi() const { return grafico_mesi_; }
    GraficoBarre* grafico_bookmaker() const { return grafico_book_; }
    // "Bookmaker", "Sport", "Mercato", "Mese".
    ModelloVociStatistiche* modello(const QString& scheda) const;

protected:
    void changeEvent(QEvent* evento) override;

private:
    void costruisci();
    QWidget* costruisci_cifre();
    void mostra_cifre(const Documento& j, const std::string& tema);

    Archivio& archivio_;
    nlohmann::ordered_json* config_;
    CampiPeriodo* periodo_ = nullptr;
    std::map<QString, QLabel*> valori_;
    GraficoBarre* grafico_mesi_ = nullptr;
    GraficoBarre* grafico_book_ = nullptr;
    QTabWidget* schede_ = nullptr;
    std::map<QString, ModelloVociStatistiche*> modelli_;
    std::string tema_;
    SeguiTema segui_tema_;
};

} // namespace quillmere::portfolio
