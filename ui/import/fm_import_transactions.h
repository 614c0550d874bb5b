#pragma once
// The import window: a statement file read into a check-box list, categories
// chosen per entry, the checked entries stored. TStatementLoader reads on
// another thread; the window shows its progress and result.
#include "i18n/translatable.h"
#include "import/import_session.h"
#include "ui/section_messages.h"

#include <QDialog>
#include <QStringList>

#include "ui/import/import_account_choice.h"

#include <functional>
#include <memory>

class Tdm;
class TImportListModel;
class TImportLoadingProgress;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TStatementLoader;
class TTransaction;

class TfmImportTransactions : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmImportTransactions(Tdm &dm, QWidget *parent = nullptr);
    ~TfmImportTransactions() override;

    // The whole import: the window, then the checked entries stored. The last id
    // stored, 0 when nothing was. prepare runs before the window shows.
    static qint32 ShowForImport(Tdm &dm, QWidget *parent = nullptr,
                                const std::function<void(TfmImportTransactions &)> &prepare = {});

    // The steps of ShowForImport around the modal loop: the patterns; then storing
    // (when accepted). The date order is decided per file and not remembered.
    void Open();
    qint32 Finish(bool accepted);

    // Starts reading the file; an empty name loads nothing. Ignored while a load runs.
    void ShowFile(const QString &fileName);
    // The file shown again through the mapping dialog (the preset's mapping changed).
    void ChangeMapping();
    bool IsLoading() const { return m_loading; }
    // Stores the checked entries in one database transaction; the last new id, 0 for none.
    qint32 AddImportedTransactions();
    // The category menu's choice for the selected row.
    void SetCategoryItem(qint32 catid);
    // Opens the rule editor; the entries without category take the rules as they are after it.
    void btRulesClick();
    // Rebuilds the category menu (expense, then income categories, then "Add New Category").
    void pmCategoryPopup();
    // Opens the entry of the row in the transaction editor.
    void lvImportDblClick(int row);
    // The category menu at the selected row, for the keyboard (Menu key, Shift+F10).
    void CategoryMenuAtRow();
    int SelectedRow() const;

    TImportSession &Session() { return m_session; }
    TStatementLoader &Loader() { return *m_loader; }
    TImportListModel *Model() const { return m_model; }
    QString SourceText() const { return m_sourceText; }

    // Asks for a file to load; empty when cancelled. Replaced by tests.
    std::function<QString()> ChooseFile;
    // The transaction editor; true when saved. Replaced by tests.
    std::function<bool(TTransaction &record)> EditTransaction;
    // Which account a statement's rows go to, when that must be asked; a list dialog when unset.
    TAccountQuestion AskAccount;
    // Adds a category of the type; its id, or -1 when none was added.
    std::function<qint32(int type)> AddCategory;
    // Milliseconds for the progress window's timing; replaced by tests.
    std::function<qint64()> ProgressClock;
    // Called on the reader's thread at each step (tests hold the reader with it).
    std::function<void(int count)> ReaderStep;

    QLineEdit *edFileName;
    QToolButton *btBrowse;
    QPushButton *btReadFile;
    QPushButton *btRules; // the editor of the learned category rules
    QLabel *Label1;
    QTabWidget *pcImport;
    QWidget *tsImportedTransactions, *tsImportFileSource;
    QTableView *lvImport;
    QPlainTextEdit *meFileSource;
    QMenu *pmCategory;
    QCheckBox *ckSelectAll, *ckLearn;
    // "3 of 5 selected": the entries ticked of those listed.
    QLabel *laSelectedCount;
    QLabel *laQIFDateFormat;
    QComboBox *cbQIFDateFormat;
    // Says how the dates were read when the file's dates read both ways (or some in neither).
    QLabel *laDateOrderNotice;
    // Names the CSV preset that mapped the file, with the way to change the mapping.
    QLabel *laPresetNotice;
    QPushButton *btChangeMapping;
    QPushButton *Button1, *Button2;

Q_SIGNALS:
    // A load ended (read, failed or cancelled) and the list shows its result.
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void browse();
    // Reads the file; the CSV mapping of the file shown last is kept when asked to,
    // and the mapping dialog is shown even for a file a preset maps when askMapping.
    void loadFile(const QString &fileName, bool keepMapping, bool askMapping = false);
    void showPreset();
    // The user picked a date order in the box: the file is read again in it.
    void dateOrderChosen(int index);
    void showDateOrder();
    // The count of ticked entries, and the state of "Select All" that goes with it.
    void showSelection();
    void loadEnded();
    void listingEnded();
    // The columns fit the statement's texts and the locale's widest date; the notes
    // take the room left, never less than a readable width (the list scrolls instead).
    void fitColumns();
    void fitNotes();
    // The progress window closes and the source tab takes the text the loader kept.
    void readingOver();
    void setLoading(bool loading);
    void showMessage(const QString &text);
    void showSource();

    Tdm &m_dm;
    TImportSession m_session;
    TImportListModel *m_model;
    TStatementLoader *m_loader;
    std::unique_ptr<TImportLoadingProgress> m_progress;
    bool m_loading = false;
    bool m_activated = false;
    Qt::CheckState m_selectAllState = Qt::Checked;
    bool m_sourceShown = true;
    QString m_loadExtension;
    QString m_loadedFile;       // the file whose date order m_session.DateOrder is for
    std::shared_ptr<TCSVConfig> m_loadedMapping;
    QString m_sourceText;
    QStringList m_columnTitles; // keys 21011..21016 and 21030, in column order
    QString m_fileDialogTitle;
    // The list's tab and the category menu take the main window's texts.
    TMessageText msgTransactions{u"TfmMain", 29075};
    TMessageText msgAddNewCategory{u"TfmMain", 29083};
    TMessageText msgSource{u"TfmMain", 29701};
    TMessageText msgRightClickCategory{u"TfmMain", 29702};
    TSectionMessages FMainTexts{QStringLiteral("TfmMain"),
                                {&msgTransactions, &msgAddNewCategory, &msgSource, &msgRightClickCategory}};
};
