#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/bookmaker/icone_bookmaker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace quillmere;

namespace {
void immagine(const QString& percorso, int l, int a) {
    QImage img(l, a, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(percorso));
}
} // namespace

TEST(IconeBook, RicercaScalaturaEMemoria) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("bookmakers");
    const QString b = dir.path() + "/bookmakers/";
    immagine(b + "snai.png", 128, 64);
    QFile::copy(QStringLiteral(QUILLMERE_SOURCE_DIR "/assets/bookmakers/snai.svg"), b + "snai.svg");
    QFile::copy(QStringLiteral(QUILLMERE_SOURCE_DIR "/assets/bookmakers/sisal.svg"),
                b + "sisal.svg");
    immagine(b + "piccolo.png", 16, 16);
    QFile guasto(b + "rotto.png");
    ASSERT_TRUE(guasto.open(QIODevice::WriteOnly));
    guasto.write("non un'immagine");
    guasto.close();

    IconeBookmaker icone(dir.path());
    EXPECT_EQ(icone.percorso_logo("snai").value_or(""), b + "snai.png");
    const auto snai = icone.icona_book("snai");
    ASSERT_TRUE(snai);
    EXPECT_EQ(snai->availableSizes().value(0), QSize(36, 18));
    EXPECT_EQ(icone.icona_book("piccolo")->availableSizes().value(0), QSize(16, 16));
    ASSERT_TRUE(icone.icona_book("sisal"));
    EXPECT_EQ(icone.icona_book("sisal")->availableSizes().value(0).height(), 18);
    EXPECT_FALSE(icone.icona_book("rotto"));
    EXPECT_FALSE(icone.icona_book(""));
    EXPECT_FALSE(icone.percorso_logo("../bookmakers/snai"));
    EXPECT_EQ(etichetta_book(""), "?");
    EXPECT_EQ(etichetta_book("daznbet"), "DAZN Bet");
    EXPECT_EQ(etichetta_book("nuovo"), "nuovo");

    // A logo added while the program runs is not seen: the answer is remembered.
    EXPECT_FALSE(icone.percorso_logo("tardivo"));
    immagine(b + "tardivo.png", 10, 10);
    EXPECT_FALSE(icone.percorso_logo("tardivo"));
    // ... until 128 other keys pushed it out of the memory.
    for (int i = 0; i < 128; ++i) {
        icone.percorso_logo("k" + std::to_string(i));
    }
    EXPECT_TRUE(icone.percorso_logo("tardivo"));
}

TEST(IconeBook, OgniBookStaticoHaIlSuoLogo) {
    IconeBookmaker icone(QStringLiteral(QUILLMERE_SOURCE_DIR "/assets"));
    for (const char* k : {"eurobet", "stakeit", "zonagioco", "n888sportit"}) {
        EXPECT_TRUE(icone.icona_book(k)) << k;
    }
}
