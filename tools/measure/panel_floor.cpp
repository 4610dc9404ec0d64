// The floor for the panel's opening: a bare Qt tray program whose tray icon opens and closes a
// panel much like the program's (a frameless tool window 400 wide, a tab bar of six tabs, rows of
// text, a button row), built once and shown and hidden. It writes the same line as the program
// does for each opening, measured the same way: from the click's arrival to the end of the panel's
// first frame on screen. Used by tools/measure/reopen.sh; a figure for people, not a test.
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace {

// A click on the tray icon: when it came, and the processor time of the process then.
struct Click {
    QElapsedTimer since;
    std::clock_t processor = 0;
};

// Writes how long after `click` the panel's first frame after showing was done, and the processor
// time (every thread) spent meanwhile: the window draws the frame and hands it to the window
// system while it handles its expose event.
class FirstFrame : public QObject {
public:
    FirstFrame(QWindow* window, Click click) : QObject(window), click_(click) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose) return false;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            std::fprintf(stderr, "panel shown %.1f ms after the click, %.1f ms of processor time\n",
                         click_.since.nsecsElapsed() / 1e6,
                         1000.0 * static_cast<double>(std::clock() - click_.processor) / CLOCKS_PER_SEC);
            deleteLater();
        });
        return false;
    }

private:
    Click click_;
};

QWidget* makePanel() {
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(panel);
    auto* tabs = new QTabBar;
    for (const char* title : {"Mac", "Apps", "Devices", "History", "Insights", "Power"}) tabs->addTab(title);
    column->addWidget(tabs);
    for (int row = 0; row < 12; ++row) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("Reading %1").arg(row)));
        line->addStretch();
        line->addWidget(new QLabel(QStringLiteral("%1 %").arg(40 + row)));
        column->addLayout(line);
    }
    auto* buttons = new QHBoxLayout;
    for (const char* title : {"Check", "Settings", "Quit"}) buttons->addWidget(new QPushButton(title));
    column->addLayout(buttons);
    panel->setStyleSheet("QWidget#floor { background: palette(window); border-radius: 10px; }");
    panel->setObjectName("floor");
    panel->resize(400, 600);
    return panel;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QPixmap picture(22, 22);
    picture.fill(Qt::darkGreen);
    QSystemTrayIcon icon{QIcon(picture)};
    QWidget* panel = makePanel();
    QObject::connect(&icon, &QSystemTrayIcon::activated, [panel](QSystemTrayIcon::ActivationReason) {
        Click click;
        click.since.start();
        click.processor = std::clock();
        if (panel->isVisible()) {
            panel->hide();
            return;
        }
        panel->move(1000, 40);
        panel->show();
        panel->raise();
        panel->activateWindow();
        new FirstFrame(panel->windowHandle(), click);
    });
    icon.show();
    return app.exec();
}
