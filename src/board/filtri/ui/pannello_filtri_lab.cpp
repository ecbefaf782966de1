/*
 * Builds three tabs of tick boxes from the known and excluded key lists of the shared
 * configuration, and writes the unticked keys back on save. Ticks live in the checklists, so the
 * configuration stays unchanged until `salva` merges the three results, hands them to the save
 * callback and emits `config_salvata`. `ricarica` rebuilds the checklists from the configuration
 * and so drops unsaved ticks.
 */
#include "board/filtri/ui/pannello_filtri_lab.h"

#include "base/campi_json.h"
#include "base/lettura_config.h"
#include "base/testo.h"
#include "base/ui/pannello_config.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quillmere::board {

// The position here is also the index in `liste_` and of the tab. The checklist accessors and
// `seleziona_tab` use it as a fixed number, so reordering these rows means changing those too.
const std::array<PannelloFiltriLab::Tipo, 3> PannelloFiltriLab::TIPI{{
    {"bookmaker_noti", "bookmaker_esclusi", "bookmaker_etichette", "Bookmaker", true},
    {"mercati_noti", "mercati_esclusi", "mercati_etichette", "Mercati", false},
    {"sport_noti", "sport_esclusi", "sport_etichette", "Sport", false},
}};

PannelloFiltriLab::PannelloFiltriLab(nlohmann::ordered_json& config,
                                     std::set<std::string> book_nascosti, SalvaConfig salva_config,
                                     IconaBook icona, QWidget* parent)
    : QWidget(parent)
    , config_(&config)
    , nascosti_(std::move(book_nascosti))
    , salva_config_(std::move(salva_config))
    , icona_(std::move(icona))
    , tabs_(new QTabWidget)
    , btn_nascoste_(new QPushButton(QStringLiteral("Mostra tutte le surebet nascoste")))
    , btn_salva_(new QPushButton(QStringLiteral("Salva filtri"))) {
    auto* layout = base::prepara_pannello_config(this);

    layout->addWidget(base::titolo_pannello_config(QStringLiteral("Filtri")));
    auto* guida = new QLabel(QStringLiteral(
        "Togli la spunta per nascondere dalla lista. Meglio mostrare di troppo che nascondere per "
        "sbaglio. Poi premi Salva filtri."));
    guida->setWordWrap(true);
    layout->addWidget(guida);

    tabs_->setObjectName(QStringLiteral("labConfigTabs"));
    for (std::size_t i = 0; i < TIPI.size(); ++i) {
        liste_[i] = costruisci(TIPI[i]);
        tabs_->addTab(liste_[i], QString::fromLatin1(TIPI[i].titolo));
    }
    layout->addWidget(tabs_, 1);

    auto* fondo = new QHBoxLayout;
    fondo->addWidget(btn_nascoste_);
    fondo->addStretch(1);
    btn_salva_->setObjectName(QStringLiteral("labConfigSalva"));
    fondo->addWidget(btn_salva_);
    layout->addLayout(fondo);

    // The handler is looked up at click time, so it can be set or replaced after construction;
    // without one the click does nothing.
    connect(btn_nascoste_, &QPushButton::clicked, this, [this] {
        if (handler_nascoste_) {
            handler_nascoste_();
        }
    });
    connect(btn_salva_, &QPushButton::clicked, this, [this] { salva(); });
}

std::vector<std::string> PannelloFiltriLab::noti(const Tipo& tipo) const {
    std::vector<std::string> chiavi = base::leggi_lista_testi(*config_, tipo.noti);
    if (tipo.book) {
        // Hidden bookmakers get no box; market and sport keys are not checked against the hidden
        // set.
        std::erase_if(chiavi, [this](const std::string& k) { return nascosti_.count(k) > 0; });
    }
    return chiavi;
}

PannelloFiltroChecklist* PannelloFiltriLab::costruisci(const Tipo& tipo) const {
    return new PannelloFiltroChecklist(noti(tipo), base::leggi_lista_testi(*config_, tipo.esclusi),
                                       oggetto_campo(*config_, tipo.etichette), tipo.book,
                                       tipo.book ? icona_ : IconaBook{});
}

bool PannelloFiltriLab::is_dirty() const {
    for (const auto* lista : liste_) {
        if (lista->is_dirty()) {
            return true;
        }
    }
    return false;
}

bool PannelloFiltriLab::salva() {
    for (std::size_t i = 0; i < TIPI.size(); ++i) {
        const Tipo& tipo = TIPI[i];
        // What the checklist shows, not what is known now: a value discovered while the panel
        // was open is not shown, and its stored exclusion must not be lost.
        const std::vector<std::string> mostrate = liste_[i]->chiavi_mostrate();
        const std::set<std::string> insieme_mostrate(mostrate.begin(), mostrate.end());
        std::vector<std::string> escluse;
        std::set<std::string> gia;
        // Hidden bookmakers never enter the saved list, even if excluded before, and `gia` drops
        // repeats. With A and X stored, A and B shown and only B unticked, the result is X, B: X
        // was not on show, A is now ticked.
        auto aggiungi = [&](const std::string& k) {
            if (!(tipo.book && nascosti_.count(k)) && gia.insert(k).second) {
                escluse.push_back(k);
            }
        };
        // Exclusions of keys the checklist does not show survive the save.
        for (const auto& k : base::leggi_lista_testi(*config_, tipo.esclusi)) {
            if (insieme_mostrate.count(k) == 0) {
                aggiungi(k);
            }
        }
        for (const auto& k : liste_[i]->chiavi_escluse()) {
            aggiungi(k);
        }
        (*config_)[tipo.esclusi] = escluse;
        // The ticks just written become the new baseline, so `is_dirty` answers false until a box
        // changes.
        liste_[i]->salva_snapshot();
    }
    // The three lists are in the configuration by now, so one callback covers them.
    if (salva_config_) {
        salva_config_(*config_);
    }
    Q_EMIT config_salvata();
    return true;
}

void PannelloFiltriLab::discard() {
    for (auto* lista : liste_) {
        lista->discard();
    }
}

// Only the address is kept, so the new object must outlive the panel or its next replacement.
void PannelloFiltriLab::ricarica(nlohmann::ordered_json& config) {
    config_ = &config;
    ricarica();
}

void PannelloFiltriLab::ricarica() {
    // Read first, because removing the current tab makes the tab widget select another one.
    const int corrente = tabs_->currentIndex();
    for (std::size_t i = 0; i < TIPI.size(); ++i) {
        auto* nuova = costruisci(TIPI[i]);
        const int indice = static_cast<int>(i);
        tabs_->removeTab(indice);
        tabs_->insertTab(indice, nuova, QString::fromLatin1(TIPI[i].titolo));
        // `removeTab` takes the page out without deleting it, so the old checklist is freed here,
        // once control is back in the event loop.
        liste_[i]->deleteLater();
        liste_[i] = nuova;
    }
    tabs_->setCurrentIndex(corrente < 0 ? 0 : corrente);
}

void PannelloFiltriLab::seleziona_tab(const QString& tipo) {
    const QString t = minuscolo(rifila(tipo));
    if (t == QLatin1String("mercati")) {
        tabs_->setCurrentIndex(1);
    } else if (t == QLatin1String("sport")) {
        tabs_->setCurrentIndex(2);
    } else {
        // A name other than the two above, an empty one included, opens the bookmaker tab.
        tabs_->setCurrentIndex(0);
    }
}

} // namespace quillmere::board
