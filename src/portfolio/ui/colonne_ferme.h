#pragma once

#include <vector>

#include <QHeaderView>

namespace quillmere::portfolio {

// Sections sized to contents would be measured again at every cell set: they stay put while
// the table fills and are measured once after.
class ColonneFerme final {
public:
    explicit ColonneFerme(QHeaderView* header)
        : header_(header) {
        for (int c = 0; c < header_->count(); ++c) {
            modi_.push_back(header_->sectionResizeMode(c));
            if (modi_.back() == QHeaderView::ResizeToContents) {
                header_->setSectionResizeMode(c, QHeaderView::Interactive);
            }
        }
    }
    ~ColonneFerme() {
        for (int c = 0; c < static_cast<int>(modi_.size()); ++c) {
            header_->setSectionResizeMode(c, modi_[static_cast<std::size_t>(c)]);
        }
    }
    ColonneFerme(const ColonneFerme&) = delete;
    ColonneFerme& operator=(const ColonneFerme&) = delete;

private:
    QHeaderView* header_;
    std::vector<QHeaderView::ResizeMode> modi_;
};

} // namespace quillmere::portfolio
