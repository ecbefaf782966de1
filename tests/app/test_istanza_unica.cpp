/*
 * Checks porta_in_primo_piano, which is given no window and must pick the right one itself: the
 * main window, minimised or covered, or an open modal dialog when there is no main window.
 * Contorno puts up the small helper windows that must not be chosen instead.
 */
#include "app/ui/istanza_unica.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>

using namespace quillmere::app;

namespace {

// What a running copy has on screen besides its window: the tray's icon window, a balloon.
struct Contorno {
    Contorno()
        : vassoio(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
        , fumetto(nullptr, Qt::ToolTip) {
        vassoio.setGeometry(0, 0, 22, 22);
        fumetto.setGeometry(30, 0, 200, 60);
        vassoio.show();
        fumetto.show();
    }
    QWidget vassoio;
    QWidget fumetto;
};

} // namespace

TEST(PrimoPiano, LaFinestraPrincipaleRidottaOCopertaTornaAvanti) {
    for (const bool ridotta : {true, false}) {
        Contorno contorno;
        QMainWindow finestra;
        finestra.setGeometry(100, 100, 400, 300);
        finestra.show();
        QWidget sopra; // another window in front of ours
        sopra.setGeometry(100, 100, 400, 300);
        sopra.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sopra));
        // The covering window is made active so that the final check cannot pass merely because
        // ours was active already.
        sopra.activateWindow();
        if (ridotta) {
            finestra.showMinimized();
        }
        // Pending events run first, so the call finds the window already in its minimised or
        // covered state.
        QApplication::processEvents();
        porta_in_primo_piano();
        EXPECT_FALSE(finestra.isMinimized()) << ridotta;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&finestra)) << ridotta;
    }
}

TEST(PrimoPiano, ConLAccessoApertoTornaAvantiIlDialogo) {
    Contorno contorno;
    QDialog accesso;
    accesso.setModal(true);
    accesso.show();
    QWidget sopra;
    sopra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sopra));
    porta_in_primo_piano();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&accesso));
}
