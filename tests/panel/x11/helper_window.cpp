// A plain window of another program, for the panel's X11 test to click on: it shows itself at the
// position given on the command line and stays until it is ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QWidget window;
    window.setWindowTitle("kestrin-click-target");
    const int x = arguments.value(1, "900").toInt();
    const int y = arguments.value(2, "400").toInt();
    window.setGeometry(x, y, 240, 200);
    // It takes the focus only when clicked, never by appearing (which could come late and take it
    // from the panel under test).
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
    return QApplication::exec();
}
