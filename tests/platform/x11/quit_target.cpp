// A program with one window, for the polite quit's X11 test: it says on standard output when its
// window is asked to close, and ends when it has closed, as most programs do.
#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include <cstdio>

namespace {
class Window : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        std::printf("close requested\n");
        std::fflush(stdout);
        event->accept();
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle("kestrin-quit-target");
    window.setGeometry(200, 200, 240, 160);
    window.show();
    return QApplication::exec();
}
