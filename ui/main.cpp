#include "main.h"

TfmMain::TfmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tallowby"));
    resize(900, 600);
}
