// The reference for start-up: the least Qt Widgets program that shows one
// frameless window of the main panel's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w.setWindowTitle(QStringLiteral("Minimal"));
    w.resize(502, 782);
    w.show();
    return QApplication::exec();
}
