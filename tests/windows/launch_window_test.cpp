#include "windows/launch_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

TEST(LaunchWindow, CentredOnTheAvailableArea) {
    EXPECT_EQ(LaunchWindow::centredFrame(QSize(760, 560), QRect(0, 33, 1512, 949)),
              QRect(376, 227, 760, 560));
    EXPECT_EQ(LaunchWindow::centredFrame(QSize(440, 435), QRect(100, 0, 1441, 900)),
              QRect(600, 232, 440, 435));
    EXPECT_EQ(LaunchWindow::centredFrame(QSize(800, 600), QRect(0, 0, 640, 480)), QRect(-80, -60, 800, 600))
        << "a window larger than the screen overlaps it evenly";
}

TEST(LaunchWindow, AClosePassesThroughItsOwnerOnce) {
    LaunchWindow window(new QWidget, QSize(300, 200), {QStringLiteral("test"), QString(), true});
    QList<bool> requests;  // whether each close was the user's
    QObject::connect(&window, &LaunchWindow::closeRequested,
                     [&requests](bool byUser) { requests.append(byUser); });
    ASSERT_TRUE(window.hasCloseControl());
    EXPECT_EQ(QRectF(window.closeControlGeometry()).center(), QPointF(14, 14));
    window.present();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.content()->geometry(), QRect(0, 0, 300, 200));

    // Refusing would stop the application from quitting, which closes every window first.
    EXPECT_TRUE(window.close()) << "the program's own close, as when it quits";
    EXPECT_EQ(requests, QList<bool>{false}) << "reported to the owner";
    EXPECT_FALSE(window.isVisible());

    window.present();
    EXPECT_TRUE(window.isVisible()) << "kept, and shown again";
    // The drawn close control is the user's close, as is the window manager's (a spontaneous
    // close event, which only a real window manager sends: the X11 tests close through it).
    auto* control = window.findChild<LaunchCloseControl*>();
    ASSERT_NE(control, nullptr);
    const QPointF centre = QRectF(control->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, control->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, control->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    QCoreApplication::sendEvent(control, &release);
    EXPECT_EQ(requests, (QList<bool>{false, true}));

    window.present();
    window.dismiss();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(requests.size(), 2) << "the owner's own close is not reported back";

    LaunchWindow plain(new QWidget, QSize(300, 200), {});
    EXPECT_FALSE(plain.hasCloseControl());
}

// The drawn close control is a button: the keyboard reaches it, Space, Return and Enter press it,
// and assistive tools read its name.
TEST(LaunchWindow, TheCloseControlIsAButtonTheKeyboardPresses) {
    LaunchWindow window(new QWidget, QSize(300, 200), {QStringLiteral("test"), QString(), true});
    int closes = 0;
    QObject::connect(&window, &LaunchWindow::closeRequested, [&closes](bool byUser) {
        EXPECT_TRUE(byUser);
        ++closes;
    });
    auto* control = window.findChild<LaunchCloseControl*>();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(control->accessibleName(), "Close");
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    for (Qt::Key key : keys) {
        const int before = closes;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
        QCoreApplication::sendEvent(control, &press);
        QCoreApplication::sendEvent(control, &release);
        EXPECT_EQ(closes, before + 1) << "key " << key;
    }
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(control, &letter);
    EXPECT_EQ(closes, 3) << "another key presses nothing";
}

}  // namespace
