// Shows the header bar above a list card in the chosen theme and saves a picture of it.
// Usage: quillmere-anteprima-tema notte|giorno FILE.png
#include "app/guardia_piattaforma.h"
#include "app/ui/header_bar.h"
#include "app/ui/stile_app.h"
#include "base/colori_tema.h"
#include "base/riga_comando.h"

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace quillmere::app;
using namespace quillmere::base;

// Puts the page together by hand from plain widgets with fixed texts: apart from the header bar no
// real panel is used and no data is read, so the picture depends on the theme alone.
int main(int argc, char** argv) {
    // Read before Qt starts: --help and a wrong invocation need no display.
    quillmere::RigaComando r("quillmere-anteprima-tema", "notte|giorno FILE.png",
                             "Salva un'immagine della barra in alto sopra una scheda della lista, "
                             "nel tema scelto.\nSenza display va avviato con xvfb-run.");
    // Exactly two positional arguments, so the indexes 0 and 1 below are valid.
    r.argomenti(2, 2);
    if (const auto fine = r.leggi(argc - 1, argv + 1)) {
        return *fine;
    }
    const std::string nome_tema = r.posizionali()[0];
    if (nome_tema != "notte" && nome_tema != "giorno") {
        return r.errore("tema sconosciuto: " + nome_tema + " (notte o giorno)");
    }
    const QString tema = QString::fromStdString(nome_tema);
    // The argument arrives as bytes in the system's encoding, so a file name with accents is
    // decoded accordingly.
    const QString uscita = QString::fromLocal8Bit(r.posizionali()[1].c_str());
    // Alive only while QApplication starts, so that a missing display ends in a one-line error
    // instead of Qt's abort.
    auto guardia = std::make_unique<GuardiaPiattaforma>(QStringLiteral("quillmere-anteprima-tema"));
    QApplication app(argc, argv);
    guardia.reset();
    // Comes first because colori_tema(), read further down for the row colours, must already give
    // those of the chosen theme.
    _imposta_colori_tema(tema);
    _applica_palette(&app, tema);
    app.setStyleSheet(stile_app(tema));

    QMainWindow finestra;
    auto* radice = new QWidget;
    // Style sheets select widgets by object name, so these names have to match the ones used in
    // the application's style.
    radice->setObjectName(QStringLiteral("labRoot"));
    auto* colonna = new QVBoxLayout(radice);
    // No margins and no spacing, so the header bar touches the window's edges.
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    auto* header = new HeaderBar;
    header->set_tema(tema);
    header->spin_puntata->setValue(100);
    colonna->addWidget(header);

    auto* corpo = new QWidget;
    auto* corpo_l = new QVBoxLayout(corpo);
    corpo_l->setContentsMargins(12, 12, 12, 8);
    auto* lista = new QWidget;
    lista->setObjectName(QStringLiteral("labListaWrap"));
    // Asks Qt to paint the style sheet's background on this plain container.
    lista->setAttribute(Qt::WA_StyledBackground, true);
    auto* lista_l = new QVBoxLayout(lista);
    lista_l->setContentsMargins(12, 12, 12, 8);
    auto* titolo_l = new QHBoxLayout;
    auto* titolo = new QLabel(QStringLiteral("Surebet"));
    titolo->setObjectName(QStringLiteral("labListaTitolo"));
    // Written by hand to match the two rows added below; change both together.
    auto* badge = new QLabel(QStringLiteral("2"));
    badge->setObjectName(QStringLiteral("labBadgeCount"));
    titolo_l->addWidget(titolo);
    titolo_l->addWidget(badge);
    // The stretch takes the spare width and keeps the title and its badge on the left.
    titolo_l->addStretch(1);
    lista_l->addLayout(titolo_l);
    auto* albero = new QTreeWidget;
    albero->setAlternatingRowColors(true);
    albero->setHeaderLabels(
        {QStringLiteral("Evento"), QStringLiteral("Profitto"), QStringLiteral("Book")});
    const auto& colori = colori_tema();
    for (int i = 0; i < 2; ++i) {
        // Constructing the item with the tree as parent adds it there and gives the tree
        // ownership.
        auto* riga = new QTreeWidgetItem(albero, {QStringLiteral("Squadra A - Squadra B"),
                                                  QStringLiteral("2.15%"), QStringLiteral("snai")});
        // One theme colour per column, so a single picture shows default text, rising odds and
        // links together.
        riga->setForeground(0, colori.testo_default);
        riga->setForeground(1, colori.quota_salita);
        riga->setForeground(2, colori.link);
    }
    lista_l->addWidget(albero);
    corpo_l->addWidget(lista);
    // Stretch 1 gives the body the leftover height, while the header keeps its own.
    colonna->addWidget(corpo, 1);
    // The window takes over radice and, through the layouts, the widgets created with new above,
    // so none needs deleting.
    finestra.setCentralWidget(radice);
    auto* connesso = new QLabel(QStringLiteral("Connesso"));
    connesso->setObjectName(QStringLiteral("labConnesso"));
    // Set before the window is shown: a style rule that tests this property is evaluated when the
    // widget is first styled and is not applied again by itself when the property changes.
    connesso->setProperty("ok", true);
    finestra.statusBar()->addPermanentWidget(connesso);
    finestra.resize(1400, 300);
    finestra.show();

    int esito = 1;
    // Waits for the first layout and paint; grabbing before the event loop runs could catch an
    // unfinished window.
    QTimer::singleShot(300, &finestra, [&] {
        // The picture format follows from the file's extension.
        if (finestra.grab().save(uscita)) {
            esito = 0;
        } else {
            std::fprintf(stderr, "quillmere-anteprima-tema: impossibile salvare %s\n",
                         r.posizionali()[1].c_str());
        }
        app.quit();
    });
    app.exec();
    return esito;
}
