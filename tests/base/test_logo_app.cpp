/*
 * Checks where the assets folder is looked for and how the logo becomes a rounded square pixmap.
 * The fixture supplies a pretend executable folder for the search; the logo tests pass their paths
 * directly. A logo goes through two steps: percorso_logo_app_in yields an optional path, and
 * pixmap_logo_arrotondato_da turns that path, a side and a corner radius into a pixmap, which is
 * null when nothing can be drawn.
 */
#include "base/cartella_assets.h"
#include "base/logo_app.h"
#include "platform/cartelle.h"
#include "platform/tipo_build.h"

#include <fstream>
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

using namespace quillmere::base;
namespace fs = std::filesystem;
namespace platform = quillmere::platform;

namespace {

class CartellaAssets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        radice_ = fs::path(dir_.path().toStdString());
        fs::create_directories(radice_ / "exe");
        platform::imposta_cartella_eseguibile(radice_ / "exe");
    }
    void TearDown() override { platform::imposta_cartella_eseguibile(std::nullopt); }
    QString testo(const fs::path& p) const { return QString::fromStdString(p.string()); }

    QTemporaryDir dir_;
    fs::path radice_;
};

} // namespace

// The folders are created one at a time because the answer must change with them: resources/assets
// when neither exists, assets when it stands alone, resources/assets again when both exist.
TEST_F(CartellaAssets, PacchettoSviluppoEAssenza) {
    const fs::path exe = radice_ / "exe";
    // Packaged, nothing there: the resources folder, where no logo is found.
    EXPECT_EQ(cartella_assets(), testo(exe / "resources" / "assets"));
    fs::create_directories(exe / "assets");
    EXPECT_EQ(cartella_assets(), testo(exe / "assets"));
    fs::create_directories(exe / "resources" / "assets");
    EXPECT_EQ(cartella_assets(), testo(exe / "resources" / "assets"));

    // Development: the source tree the marker names, whatever lies beside the executable.
    fs::create_directories(radice_ / "sorgenti" / "assets");
    // The temporary stream closes at the end of this statement, so the marker is complete before
    // it is read. Its trailing newline must not become part of the path.
    std::ofstream(exe / platform::MARCATORE_SVILUPPO) << (radice_ / "sorgenti").string() << "\n";
    EXPECT_EQ(cartella_assets(), testo(radice_ / "sorgenti" / "assets"));
}

TEST(LogoApp, QuadratoArrotondato) {
    const auto percorso = percorso_logo_app_in(QStringLiteral(QUILLMERE_SOURCE_DIR "/assets"));
    ASSERT_TRUE(percorso);
    EXPECT_EQ(QImage(*percorso).size(), QSize(512, 512));
    // The radius is a quarter of the side. For 28 and 7, the centre of the corner pixel lies about
    // 9.2 from the arc's centre, well beyond 7, so it must be fully transparent rather than half
    // blended.
    for (const auto& [lato, raggio] : {std::pair{28, 7}, std::pair{48, 12}}) {
        const QImage img = pixmap_logo_arrotondato_da(percorso, lato, raggio).toImage();
        EXPECT_EQ(img.size(), QSize(lato, lato));
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0); // the corner is cut
        EXPECT_EQ(qAlpha(img.pixel(lato - 1, lato - 1)), 0);
        EXPECT_EQ(qAlpha(img.pixel(lato / 2, lato / 2)), 255);
        EXPECT_EQ(qAlpha(img.pixel(lato / 2, 0)), 255); // no gap along the edges
    }
}

TEST(LogoApp, LogoAssenteOIlleggibile) {
    QTemporaryDir vuota;
    EXPECT_FALSE(percorso_logo_app_in(vuota.path()));
    EXPECT_TRUE(pixmap_logo_arrotondato_da(std::nullopt, 28, 7).isNull());
    const QString guasto = vuota.filePath(QStringLiteral("quillmere.png"));
    std::ofstream(guasto.toStdString()) << "non un png";
    // The search goes by the file's presence and does not decode it; a broken image is refused
    // only when the pixmap is made.
    EXPECT_EQ(percorso_logo_app_in(vuota.path()), guasto);
    EXPECT_TRUE(pixmap_logo_arrotondato_da(guasto, 28, 7).isNull());
    // A readable image with a side of 0 also gives a null pixmap.
    EXPECT_TRUE(pixmap_logo_arrotondato_da(
                    QStringLiteral(QUILLMERE_SOURCE_DIR "/assets/quillmere.png"), 0, 7)
                    .isNull());
}

TEST(LogoApp, ImmagineNonQuadrataCentrataArrotondandoPerDifetto) {
    // 41x20 already covers a 20 square: drawn at floor(-10.5) = -11, so the middle column of
    // the result is column 21 of the image.
    QTemporaryDir dir;
    QImage img(41, 20, QImage::Format_ARGB32);
    img.fill(Qt::red);
    for (int y = 0; y < 20; ++y) {
        // Only one column is blue, so an error of a single pixel shows: drawing at -10 would put
        // the blue at column 11 instead of 10.
        img.setPixel(21, y, qRgb(0, 0, 255));
    }
    const QString file = dir.filePath(QStringLiteral("quillmere.png"));
    ASSERT_TRUE(img.save(file));
    const QImage risultato = pixmap_logo_arrotondato_da(file, 20, 0).toImage();
    EXPECT_EQ(QColor(risultato.pixel(10, 10)), QColor(Qt::blue));
    EXPECT_EQ(QColor(risultato.pixel(9, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(risultato.pixel(11, 10)), QColor(Qt::red));
}
