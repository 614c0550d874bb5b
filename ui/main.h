#pragma once
#include <QMainWindow>

class Tdm;

// The main window of the program.
class TfmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(Tdm &dm, QWidget *parent = nullptr);
    // "alias - Tallowby", or the program name alone without a budget file.
    void UpdateCaption();
    static QString CaptionFor(const QString &alias);

private:
    Tdm &m_dm;
};
