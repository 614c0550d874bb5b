#pragma once
// Which texts of the language files reach the program. A test switches the
// record on, opens the windows and compares what arrived with the keys of
// en.lng; switched off (every normal run) it costs one flag test per text.
//
// A text counts when the translator hands it to an object that applies it
// (a caption, a title, a stored string), and, for a message variable, when the
// message holding a translated text is read to be shown.
#include <QSet>
#include <QString>

struct TKeyUse
{
    QString section; // as the language file's header, lower case
    quint16 key = 0;
    bool operator==(const TKeyUse &other) const { return key == other.key && section == other.section; }
};

inline size_t qHash(const TKeyUse &use, size_t seed = 0) { return qHashMulti(seed, use.section, use.key); }

namespace KeyUse {
// Starts a fresh record.
void StartRecording();
void StopRecording();
bool IsRecording();
// Notes one use; nothing while the record is off.
void Record(const QString &section, quint16 key);
QSet<TKeyUse> Recorded();
} // namespace KeyUse
