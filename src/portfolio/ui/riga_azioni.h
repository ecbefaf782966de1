#pragma once

#include <cstddef>
#include <vector>

#include <QWidget>

class QGridLayout;
class QPushButton;

namespace quillmere::portfolio {

// Action buttons in a grid line, each at least its minimum width with a column stretch equal
// to it. Where the widget is narrower than their sum (a page in a narrow pane) they go on as
// many lines as needed instead of covering one another.
class RigaAzioni final : public QWidget {
    Q_OBJECT
public:
    explicit RigaAzioni(QWidget* parent = nullptr);

    // The button keeps the minimum width it has; that width is also its column's stretch.
    void aggiungi(QPushButton* bottone);

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    // The most buttons on a line that fit this width.
    int colonne_per(int larghezza) const;
    void disponi(int colonne);
    // What button i needs: its minimum, its text's width under the style sheet.
    int larghezza_necessaria(std::size_t i) const;

    QGridLayout* griglia_;
    std::vector<QPushButton*> bottoni_;
    // Each button's minimum width when it was added: its column's stretch.
    std::vector<int> larghezze_;
    int colonne_ = 0;
};

} // namespace quillmere::portfolio
