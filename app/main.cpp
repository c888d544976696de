#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Ardeno"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ardeno"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
