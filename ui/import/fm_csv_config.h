#pragma once
// The column mapping of a CSV statement: the file in a grid, the field
// separator, and which column holds what. The dialog reads the file; it never
// touches the budget file.
#include "i18n/translatable.h"
#include "import/csv_config.h"
#include "import/csv_presets.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TCSVGridModel;

class TfmCSVConfig : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmCSVConfig(QWidget *parent = nullptr);
    ~TfmCSVConfig() override;

    // Shows the dialog for the file; config.complete is false when the file cannot
    // be opened or the user cancels.
    static TCSVConfig GetCSVConfig(const QString &fileName, QWidget *parent = nullptr,
                                   const std::function<void(TfmCSVConfig &)> &prepare = {},
                                   std::shared_ptr<TCSVPresetChoices> presets = {});

    // The presets offered (none: the preset row is hidden); the current one is applied.
    void SetPresets(std::shared_ptr<TCSVPresetChoices> presets);
    // Applies the preset of that name: its separator and its columns.
    bool ApplyPreset(const QString &name);
    void RenamePreset();
    void DeletePreset();
    // The new name for a preset, empty when cancelled; and the answer to the
    // question whether to delete one. Replaced by tests.
    std::function<QString(const QString &prompt, const QString &name)> AskPresetName;
    std::function<bool(const QString &question)> ConfirmDeletePreset;

    // Opens the file with the chosen separator, shows it and guesses the mapping;
    // false (after a message) when it cannot be opened.
    bool PrepareView();
    // The file to map; the separator its header line is written with is chosen.
    void SetFileName(const QString &fileName);
    // Selects the separator in the list, adding it when the list lacks it.
    void SelectSeparator(QChar separator);
    // The mapping as chosen, with the opened data; not complete without data.
    TCSVConfig Config() const;
    bool HasData() const { return bool(m_data); }
    // Proceed: refused with a message while there is no data.
    void Proceed();
    // The message shown when the file cannot be opened; replaced by tests.
    std::function<void(const QString &text)> ShowError;

    QComboBox *cbFieldSeparator;
    QComboBox *cbDate, *cbAccountNumber, *cbCheckNumber, *cbAmountIn, *cbAmountOut, *cbDescription1, *cbDescription2,
        *cbReference, *cbCategory;
    QCheckBox *ckTwoAmounts;
    QComboBox *cbPreset;
    QPushButton *btRenamePreset, *btDeletePreset;
    QLabel *laPreset;
    QLabel *Label1, *Label2, *Label4, *Label5, *Label6, *Label7, *laAmountIn, *laAmountOut, *laCategory,
        *laDescription2;
    QTableView *CSVGrid;
    QPushButton *Button1, *Button2;

private:
    QList<QComboBox *> mappingBoxes() const;
    void twoAmountsChanged();
    void markUnused(QComboBox *box);
    void fillPresets(const QString &current);
    void presetButtons();

    QString m_fileName;
    std::shared_ptr<TCSVDataset> m_data;
    TCSVGridModel *m_grid;
    QString m_doNotUse;
    QString m_amountText;
    QString m_creditText;
    QString m_noPreset;
    std::shared_ptr<TCSVPresetChoices> m_presets;
    int m_presetDateOrder = -1; // of the preset applied last
};
