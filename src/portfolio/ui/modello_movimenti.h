#pragma once

#include "portfolio/documento.h"
#include "portfolio/estratto_conto.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>

namespace quillmere::portfolio {

// The statement's rows: time, kind, bookmaker, amount, the account's balance after it, note
// and the session it belongs to. Cells are worked out when the view asks; the session id is in
// the user role of every cell.
class ModelloMovimenti final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna { DATA, TIPO, BOOKMAKER, IMPORTO, SALDO, NOTA, GIOCATA, N_COLONNE };

    explicit ModelloMovimenti(QObject* parent = nullptr);

    void imposta(std::shared_ptr<const Documento> documento, std::vector<RigaEstratto> righe,
                 std::string tema);
    const Documento& movimento(int riga) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo) const override;

private:
    std::shared_ptr<const Documento> documento_;
    std::vector<RigaEstratto> righe_;
    std::map<std::string, std::string> match_;
    std::string tema_;
};

// The label of a movement kind ("storno_liquidazione" gives "Storno liquidazione").
QString etichetta_tipo_movimento(const std::string& tipo);

} // namespace quillmere::portfolio
