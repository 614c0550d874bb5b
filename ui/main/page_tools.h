#pragma once
// The small pieces every page of the main window is built from.
#include <QList>
#include <QString>
#include <functional>

class Tdm;
class TDataGrid;
class TTranslationTable;
class QAction;
class QLineEdit;
class QMenu;
class QObject;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// A page of the window's tabs: named, with a column layout.
QWidget *newPage(const char *name, QWidget *parent);
QVBoxLayout *pageColumn(QWidget *page);
// A toolbar's button, named and captioned from the language file (key 0: no caption).
QToolButton *addToolButton(TTranslationTable &texts, QToolBar *bar, const char *name, quint16 key,
                           std::function<void()> click = {});
// The button runs the command's action and follows its enabled state; its caption
// comes from toolbarKey.
void shareAction(TTranslationTable &texts, QToolButton *button, QAction *action, quint16 toolbarKey);
// A menu item named and captioned from the language file; without a command it is disabled.
QAction *menuItem(TTranslationTable &texts, QMenu *menu, const char *name, quint16 key,
                  std::function<void()> action = {});
// A page's search box: the hint in italics, Down and Enter move to the grid.
QLineEdit *addSearchBox(TTranslationTable &texts, QToolBar *bar, const char *name, QWidget *grid);
void searchBoxLeadsTo(QLineEdit *box, QWidget *grid);
// The grid's rows show their category's colours as a swatch, unless they are the plain ones.
void showCategorySwatches(Tdm &dm, TDataGrid *grid);
// Typing a character in the grid starts a search with it in the box.
void typingSearches(TDataGrid *grid, QLineEdit *box);
// The rows a command acts on: the selected rows when there are several, else the
// current row when its id is set; none otherwise.
QList<int> commandRows(TDataGrid *grid, const QString &idField);
// The ids of those rows.
QList<qint32> idsOfRows(TDataGrid *grid, const QList<int> &rows, const QString &idField);
// A "Change Category To" menu: the categories of the type's list but except, each
// with its colours, then addText (named addName) for a new one.
void fillCategoryMenu(Tdm &dm, QMenu *menu, int type, qint32 except, const QString &addText, const char *addName,
                      const std::function<void(qint32 catid)> &pick, const std::function<void()> &add);
// The name column holds the longest category name whole, with its swatch: long names
// ("Auto- & Hausratversicherung") are not cut.
void fitCategoryNames(Tdm &dm, TDataGrid *grid);
// The Delete key on the grid runs the command when it is enabled.
void deleteKeyRuns(TDataGrid *grid, QAction *command);
