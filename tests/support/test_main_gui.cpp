#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // Set here, not only in CTest: test discovery runs the binary too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
