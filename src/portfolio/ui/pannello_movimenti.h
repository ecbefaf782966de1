#pragma once

#include "portfolio/documento.h"
#include "portfolio/ui/segui_tema.h"

#include <string>

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QTableView;

namespace quillmere::portfolio {

class Archivio;
class CampiPeriodo;
class ModelloMovimenti;

// "Movimenti": every cash movement of a period, filtered by kind and bookmaker, with the running
// balance of each account; a double click on a movement of a session asks to open it.
class PannelloMovimenti final : public QWidget {
    Q_OBJECT
public:
    PannelloMovimenti(Archivio& archivio, nlohmann::ordered_json& config,
                      QWidget* parent = nullptr);

    bool is_dirty() const { return false; }
    bool salva() { return true; }
    void discard() { ricarica(); }
    void ricarica();
    void ricarica(nlohmann::ordered_json& config);

    CampiPeriodo* periodo() const { return periodo_; }
    QComboBox* filtro_tipo() const { return tipo_; }
    QComboBox* filtro_bookmaker() const { return book_; }
    QTableView* tabella() const { return tabella_; }
    ModelloMovimenti* modello() const { return modello_; }
    QLabel* totali() const { return totali_; }
    // What a double click on a row does.
    void apri_riga(int riga);

Q_SIGNALS:
    void apri_sessione(const QString& sessione_id);

protected:
    void changeEvent(QEvent* evento) override;

private:
    void costruisci();
    void riempi_filtri(const Documento& documento);

    Archivio& archivio_;
    nlohmann::ordered_json* config_;
    CampiPeriodo* periodo_ = nullptr;
    QComboBox* tipo_ = nullptr;
    QComboBox* book_ = nullptr;
    QLabel* totali_ = nullptr;
    QTableView* tabella_ = nullptr;
    ModelloMovimenti* modello_ = nullptr;
    std::string tema_;
    SeguiTema segui_tema_;
    bool in_riempimento_ = false;
};

} // namespace quillmere::portfolio
