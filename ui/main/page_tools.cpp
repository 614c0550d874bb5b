/*
 * Free helpers that build and wire the main window's pages: page columns, toolbar buttons and menu
 * items whose captions follow the translation table, search boxes, key hooks between a grid and
 * its search box, category colour swatches and menus, and the rows a grid command acts on.
 * Captions are registered as TTranslationTable callbacks or bound properties instead of being set
 * once, so they follow a language change, and accessible names get the caption passed through
 * AccessibleCaption. The key hook handlers answer true for keys they act on and false for the
 * rest.
 */
#include "page_tools.h"

#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ui/widgets/category_icon.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/key_hook.h"
#include "ui/widgets/accessible_caption.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString plain(const QString &text)
{
    return AccessibleCaption(text);
}

void searchBoxLook(QLineEdit *box)
{
    // The hint is shown in italics, a search in the normal font. Not in a right-to-left
    // language: the oblique faces of common fonts lack Arabic and Hebrew letters.
    QFont f = box->font();
    // Italic only while the box is empty and laid out left to right.
    const bool italic = box->text().isEmpty() && !box->isRightToLeft();
    // The font is set only when the italic flag differs, so typing does not reset the font on
    // every key.
    if (f.italic() != italic) {
        f.setItalic(italic);
        box->setFont(f);
    }
}

// Looks again when the language turns the writing direction.
class TDirectionWatch : public QObject
{
public:
    // Parented to the box, so the watcher is deleted with it; returning false lets every event go
    // on to the box.
    explicit TDirectionWatch(QLineEdit *box) : QObject(box) { box->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            searchBoxLook(static_cast<QLineEdit *>(watched));
        return false;
    }
};
} // namespace

// Makes a named page holding a vertical layout with 2-pixel margins; pageColumn depends on that
// layout.
QWidget *newPage(const char *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(2, 2, 2, 2);
    return w;
}

QVBoxLayout *pageColumn(QWidget *page)
{
    // The static cast is valid only for pages made by newPage, whose layout is a QVBoxLayout.
    return static_cast<QVBoxLayout *>(page->layout());
}

QToolButton *addToolButton(TTranslationTable &texts, QToolBar *bar, const char *name, quint16 key,
                           std::function<void()> click)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    // A key of 0 registers no caption; a null click connects nothing.
    if (key)
        texts.text(key, [b](const QString &v) {
            b->setText(v);
            b->setAccessibleName(plain(v));
        });
    if (click)
        QObject::connect(b, &QToolButton::clicked, b, std::move(click));
    bar->addWidget(b);
    return b;
}

void shareAction(TTranslationTable &texts, QToolButton *button, QAction *action, quint16 toolbarKey)
{
    // The button takes the action's text, enabled state and triggering; QToolButton shows the
    // action's iconText, which the toolbar key sets here, while menus keep the action's own text.
    button->setDefaultAction(action);
    texts.text(toolbarKey, [button, action](const QString &v) {
        action->setIconText(v);
        button->setAccessibleName(plain(v));
    });
}

// Adds a named menu item whose text is bound to key (none for 0) and whose trigger runs action in
// the context of the menu.
QAction *menuItem(TTranslationTable &texts, QMenu *menu, const char *name, quint16 key, std::function<void()> action)
{
    QAction *a = menu->addAction(QString());
    a->setObjectName(QLatin1String(name));
    if (key)
        texts.property(key, a, "text");
    if (action)
        QObject::connect(a, &QAction::triggered, menu, std::move(action));
    else
        a->setEnabled(false); // an item without a command (hidden as well)
    return a;
}

QLineEdit *addSearchBox(TTranslationTable &texts, QToolBar *bar, const char *name, QWidget *grid)
{
    auto *e = new QLineEdit(bar);
    e->setObjectName(QLatin1String(name));
    // The accessible name and the hint both come from the translation table, so a screen reader
    // has a name even once text hides the hint.
    texts.property(29700, e, "accessibleName");
    e->setClearButtonEnabled(true);
    e->setMaximumWidth(260);
    texts.property(29129, e, "placeholderText");
    searchBoxLook(e);
    // The look is reapplied on every text change and, through TDirectionWatch, on every direction
    // change.
    QObject::connect(e, &QLineEdit::textChanged, e, [e] { searchBoxLook(e); });
    new TDirectionWatch(e);
    bar->addWidget(e);
    // grid may be null; then Down and Enter stay in the box.
    if (grid)
        searchBoxLeadsTo(e, grid);
    return e;
}

void searchBoxLeadsTo(QLineEdit *box, QWidget *grid)
{
    // Down, Return and Enter move focus to the grid and are consumed; every other key stays with
    // the box.
    new TKeyHook(box, [grid](QKeyEvent *key) {
        if (key->key() != Qt::Key_Down && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        grid->setFocus(Qt::OtherFocusReason);
        return true;
    });
}

void showCategorySwatches(Tdm &dm, TDataGrid *grid)
{
    // dm is captured by reference, so it must outlive the grid. Rows with no positive catid, an
    // unknown category, or the default text and window colours keep the grid's own colours.
    grid->setSwatchColors([&dm, grid](int row, TColor &back, TColor &text) {
        const qint32 catid = qint32(grid->table()->value(row, QStringLiteral("catid")).toLongLong());
        const TCategory *c = catid > 0 ? dm.GetCategoryById(0, catid) : nullptr;
        if (!c || (c->FColor == clWindowText && c->FBackColor == clWindow))
            return false;
        back = c->FBackColor;
        text = c->FColor;
        return true;
    });
}

void typingSearches(TDataGrid *grid, QLineEdit *box)
{
    new TKeyHook(grid, [box](QKeyEvent *key) {
        const QString text = key->text();
        // Shift is not a command modifier, so capitals still start a search.
        const bool command = key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Keys with Ctrl, Alt or Meta, with no text or several characters, with a code below 28,
        // or DEL (127) stay with the grid.
        if (command || text.size() != 1 || text[0].unicode() < 28 || text[0].unicode() == 127)
            return false;
        box->setFocus(Qt::OtherFocusReason);
        box->insert(text);
        return true;
    });
}

void fitCategoryNames(Tdm &dm, TDataGrid *grid)
{
    QStringList names;
    // Names of categories of types 1 and 2 with a positive id widen the name column; a missing
    // list is skipped.
    for (int type : {1, 2})
        if (const QList<TCategory *> *list = dm.GetCategoryList(type))
            for (const TCategory *c : *list)
                if (c->FId > 0)
                    names << c->FName;
    grid->widenToTexts(QStringLiteral("name"), names);
}

void deleteKeyRuns(TDataGrid *grid, QAction *command)
{
    new TKeyHook(grid, [command](QKeyEvent *key) {
        // Only Delete without modifiers is handled, and it is consumed even while the command is
        // disabled, so the grid never sees it.
        if (key->key() != Qt::Key_Delete || key->modifiers() != Qt::NoModifier)
            return false;
        if (command->isEnabled())
            command->trigger();
        return true;
    });
}

// Rows a grid command acts on: every selected row when more than one is selected, otherwise only
// the current row, and that only while it exists and has a positive id in idField. A single
// selected row therefore defers to the current row. No table or no valid current row gives an
// empty list.
QList<int> commandRows(TDataGrid *grid, const QString &idField)
{
    const TMemoryTable *table = grid->table();
    if (!table)
        return {};
    QList<int> rows;
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.size() > 1)
        return rows;
    if (table->Eof() || table->fieldByName(idField).toLongLong() <= 0)
        return {};
    return {table->currentRow()};
}

QList<qint32> idsOfRows(TDataGrid *grid, const QList<int> &rows, const QString &idField)
{
    QList<qint32> ids;
    // Reads the table without checking it, so rows must come from commandRows on the same grid.
    for (int r : rows)
        ids << qint32(grid->table()->value(r, idField).toLongLong());
    return ids;
}

// Refills a category menu: every category of the type except the one with id except, then a
// separator and the add item. A null list gives only the add item.
void fillCategoryMenu(Tdm &dm, QMenu *menu, int type, qint32 except, const QString &addText, const char *addName,
                      const std::function<void(qint32 catid)> &pick, const std::function<void()> &add)
{
    menu->clear();
    // The list's first and last entries are "Unknown" and "Add new...".
    const QList<TCategory *> *list = dm.GetCategoryList(type);
    // Starting at 1 and stopping before the last index skips the two fixed entries; a list with
    // fewer than three entries adds no categories.
    for (qsizetype i = 1; list && i < list->size() - 1; ++i) {
        const TCategory *c = list->at(i);
        if (c->FId == except)
            continue;
        const qint32 id = c->FId;
        // Each handler holds its own copy of pick and the id, so the menu works after the list is
        // reloaded.
        QObject::connect(menu->addAction(CategoryMenuIcon(c, menu->palette()), c->FName), &QAction::triggered, menu,
                         [pick, id] { pick(id); });
    }
    // A list that holds only the two fixed entries still gets the separator.
    if (list && !list->isEmpty())
        menu->addSeparator();
    QAction *a = menu->addAction(addText);
    a->setObjectName(QLatin1String(addName));
    QObject::connect(a, &QAction::triggered, menu, add);
}
