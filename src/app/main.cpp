#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Padwell"));
    window.setFixedSize(536, 411);
    window.show();
    return app.exec();
}
