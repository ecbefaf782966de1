#include "support/ambiente_prova.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Protected secrets use a key file in the test's own data folder, never the user's keyring.
    qputenv("QUILLMERE_DEPOSITO_CHIAVE", "file");
    const auto ambiente = quillmere::test::isola_ambiente_di_prova();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
