#include <QApplication>

#include "ui/main.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tallowby"));
    TfmMain fmMain;
    fmMain.show();
    return app.exec();
}
