#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <QIcon>
#include <QWidget>

class QCheckBox;

namespace quillmere::board {

// Gives the logo of a bookmaker key, or a null icon when it has none.
using IconaBook = std::function<QIcon(const std::string& chiave)>;

// One checklist of filter keys: a ticked box passes, an unticked one is excluded.
// Its dirty state is computed on demand against the snapshot of exclusions.
class PannelloFiltroChecklist final : public QWidget {
    Q_OBJECT
public:
    PannelloFiltroChecklist(const std::vector<std::string>& voci_note,
                            const std::vector<std::string>& chiavi_escluse,
                            const nlohmann::ordered_json& etichette, bool mostra_loghi_book,
                            IconaBook icona = {}, QWidget* parent = nullptr);

    // Keys of the unticked boxes, in the order shown.
    std::vector<std::string> chiavi_escluse() const;
    bool is_dirty() const;
    void salva_snapshot();
    void discard();

    // Keys in the order shown (by display label, by character code).
    std::vector<std::string> chiavi_mostrate() const;
    QCheckBox* casella(const std::string& chiave) const;

private:
    void imposta_tutte(bool spuntate);

    struct Voce {
        std::string chiave;
        QCheckBox* casella;
    };
    std::vector<Voce> voci_;
    std::set<std::string> snapshot_;
};

} // namespace quillmere::board
