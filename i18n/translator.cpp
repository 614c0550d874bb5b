/*
 * Holds the program-wide translator and its language state: the current code, the ordered folders
 * searched for "<code>.lng", the parsed content of the current file and the objects registered for
 * re-translation. SetLanguage loads the file and then runs Translate on each registered object.
 * Translate reads the object's section, feeds it line by line and registers the object.
 * Registration is two-sided: the translator lists the object and the object lists the translator,
 * and each side's destructor clears the other's link.
 */
#include "translator.h"

#include "builtin_languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

static std::unique_ptr<TParlexTranslator> &instanceSlot()
{
    // A function-local static built on first call; ResetInstance destroys the translator, whose
    // destructor unlinks every registered object.
    static std::unique_ptr<TParlexTranslator> slot;
    return slot;
}

TParlexTranslator &TParlexTranslator::Instance()
{
    std::unique_ptr<TParlexTranslator> &slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<TParlexTranslator>();
    return *slot;
}

void TParlexTranslator::ResetInstance() { instanceSlot().reset(); }

TParlexTranslator &ParlexTranslator() { return TParlexTranslator::Instance(); }

TParlexTranslator::TParlexTranslator(const QString &programFolder, const QLocale &currentLocale)
    : FCurrentLocale(currentLocale)
{
    // Built-in languages must be set up before GetDefaultAvailableLanguage asks which codes have a
    // translation. No object is registered yet, so SetLanguage here only loads the file.
    EnsureBuiltinLanguages();
    FPathList.append(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                             : QDir::cleanPath(programFolder));
    SetLanguage(GetDefaultAvailableLanguage());
}

TParlexTranslator::~TParlexTranslator()
{
    // Clears the back-links so that a later ~ITranslatable does not call into this destroyed
    // translator.
    for (ITranslatable *object : std::as_const(FTranslatedForms))
        object->m_registeredWith.removeAll(this);
}

bool TParlexTranslator::SetLanguage(const QString &code)
{
    // The code is kept even when its file cannot be read; the caller learns that only from the
    // return value.
    FLanguage = code;
    const bool readable = LoadLanguageFile();
    // Objects may unregister (or be destroyed) while others are translated:
    // each is checked against the live list before its turn.
    const QList<ITranslatable *> objects = FTranslatedForms;
    for (ITranslatable *object : objects)
        if (FTranslatedForms.contains(object))
            Translate(object);
    return readable;
}

bool TParlexTranslator::SwitchLanguage(const QString &code)
{
    // The comparison is case-sensitive, so "DE" after "de" counts as a change and re-translates
    // everything.
    if (code.isEmpty() || code == FLanguage)
        return false;
    SetLanguage(code);
    return true;
}

bool TParlexTranslator::ReloadLanguage() { return SetLanguage(FLanguage); }

void TParlexTranslator::ApplyStoredLanguage(const QString &storedLanguage, const QString &dataFolder)
{
    // The data folder is inserted first so a user's file there wins over the one beside the
    // program.
    if (!dataFolder.isEmpty())
        InsertPath(dataFolder);
    if (!storedLanguage.isEmpty() && IsTranslationAvailable(storedLanguage) && storedLanguage != FLanguage) {
        // A stored language whose file exists but cannot be read falls back to the locale's
        // default instead of staying current.
        if (!SetLanguage(storedLanguage))
            SetLanguage(GetDefaultAvailableLanguage());
    }
}

void TParlexTranslator::Translate(ITranslatable *object)
{
    if (!object)
        return;
    // GetTranslateStrings reloads the file, so each object gets the file as it is on disk at its
    // turn.
    const QStringList lines = GetTranslateStrings(object->GetTranslateSectionName());
    for (const QString &line : lines) {
        const TTranslationLine entry = ParseTranslationLine(line);
        object->Translate(entry.key, entry.value);
    }
    object->PostTranslate();
    // Registration happens after the first pass and only once, which keeps the order in which
    // SetLanguage re-translates.
    if (!FTranslatedForms.contains(object)) {
        FTranslatedForms.append(object);
        object->m_registeredWith.append(this);
    }
}

void TParlexTranslator::RemoveForm(ITranslatable *object)
{
    if (!object)
        return;
    // The back-link is dropped only when the object was registered here.
    if (FTranslatedForms.removeAll(object) > 0)
        object->m_registeredWith.removeAll(this);
}

bool TParlexTranslator::IsRegistered(const ITranslatable *object) const
{
    // QList::contains takes the list's own element type, hence the cast; nothing is modified.
    return FTranslatedForms.contains(const_cast<ITranslatable *>(object));
}

QStringList TParlexTranslator::GetTranslateStrings(const QString &sectionName)
{
    LoadLanguageFile();
    const QStringList *lines = FindSectionLines(FLanguageFileContent, sectionName);
    return lines ? *lines : QStringList();
}

bool TParlexTranslator::IsPlainLanguageCode(const QString &code) { return ::IsPlainLanguageCode(code); }

static bool isDefaultCode(const QString &code)
{
    return code.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0;
}

bool TParlexTranslator::IsTranslationAvailable(const QString &code) const
{
    return GetTranslationType(code) != tlftNotAvailable;
}

TTranlationLanguageFileType TParlexTranslator::GetTranslationType(const QString &code) const
{
    const QString c = code.isEmpty() ? FLanguage : code;
    // "default" means the windows' own texts, never a file.
    if (isDefaultCode(c) || !IsPlainLanguageCode(c))
        return tlftNotAvailable;
    // A disk file outranks a built-in one of the same code.
    if (QFileInfo(GetFileName(c)).isFile())
        return tlftFile;
    if (IsResourceLanguageFileAvailable(c))
        return tlftResource;
    return tlftNotAvailable;
}

QString TParlexTranslator::GetFileName(const QString &code, const QString &folder) const
{
    if (!IsPlainLanguageCode(code) || folder.isEmpty())
        return QString();
    return QDir(folder).filePath(code + QStringLiteral(".lng"));
}

QString TParlexTranslator::GetFileName(const QString &code) const
{
    if (FPathList.isEmpty() || !IsPlainLanguageCode(code))
        return QString();
    for (const QString &folder : FPathList) {
        const QString name = GetFileName(code, folder);
        if (QFileInfo(name).isFile())
            return name;
    }
    // Example: folders [data, program] with no de.lng in either give program/de.lng, a name that
    // may not exist.
    return GetFileName(code, FPathList.last());
}

QString TParlexTranslator::GetResourceLanguageName(const QString &code)
{
    return ::GetResourceLanguageName(code);
}

QString TParlexTranslator::GetResourceLanguageFileName(const QString &code)
{
    return ::GetResourceLanguageFileName(code);
}

bool TParlexTranslator::IsResourceLanguageFileAvailable(const QString &code)
{
    return IsBuiltinLanguage(code);
}

TParlexTranslator::TReadResult TParlexTranslator::readLanguageBytes(const QString &code, QByteArray *data) const
{
    // Failed is reported only when a disk file exists but will not open; a built-in language
    // always counts as Read.
    if (isDefaultCode(code) || !IsPlainLanguageCode(code))
        return TReadResult::NoFile;
    const QString fileName = GetFileName(code);
    if (QFileInfo(fileName).isFile()) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return TReadResult::Failed;
        *data = file.readAll();
        return TReadResult::Read;
    }
    if (IsResourceLanguageFileAvailable(code)) {
        *data = ReadBuiltinLanguage(code);
        return TReadResult::Read;
    }
    return TReadResult::NoFile;
}

bool TParlexTranslator::GetLanguageFile(const QString &code, QStringList &lines) const
{
    // Cleared first, so a false return leaves no lines from an earlier call.
    lines.clear();
    QByteArray data;
    if (readLanguageBytes(code, &data) != TReadResult::Read)
        return false;
    lines = SplitLanguageFileLines(data);
    return true;
}

bool TParlexTranslator::LoadLanguageFile()
{
    // Cleared before reading, so a language with no file (such as "default") leaves empty content
    // and still returns true.
    FLanguageFileContent.clear();
    QByteArray data;
    const TReadResult result = readLanguageBytes(FLanguage, &data);
    if (result == TReadResult::Read)
        FLanguageFileContent = ParseLanguageFile(data);
    return result != TReadResult::Failed;
}

QString TParlexTranslator::GetPathToWrite() const
{
    return FPathList.isEmpty() ? QString() : FPathList.first();
}

void TParlexTranslator::InsertPath(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QString clean = QDir::cleanPath(folder);
    // Paths are compared in cleaned form, so "a/b/" and "a/b" are one folder; a new folder is
    // prepended, so it is searched first and becomes GetPathToWrite.
    for (const QString &listed : std::as_const(FPathList))
        if (QDir::cleanPath(listed) == clean)
            return;
    FPathList.prepend(clean);
}
