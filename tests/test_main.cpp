#include <gtest/gtest.h>

#include <QApplication>

// Tests run with a QApplication so that views, fonts and queued calls work as in the program.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
