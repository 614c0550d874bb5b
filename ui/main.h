#pragma once
#include <QMainWindow>

// The main window of the program.
class TfmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
};
