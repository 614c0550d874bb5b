/*
 * Keeps the uses in one function-local set, guarded by a flag that Record checks before inserting.
 * StartRecording empties the set, so each recording starts fresh.
 */
#include "key_use.h"

namespace {
bool g_recording = false;

QSet<TKeyUse> &record()
{
    static QSet<TKeyUse> uses;
    return uses;
}
} // namespace

void KeyUse::StartRecording()
{
    record().clear();
    g_recording = true;
}

void KeyUse::StopRecording() { g_recording = false; }

bool KeyUse::IsRecording() { return g_recording; }

void KeyUse::Record(const QString &section, quint16 key)
{
    if (g_recording && key != 0)
        record().insert(TKeyUse{section.toLower(), key});
}

QSet<TKeyUse> KeyUse::Recorded() { return record(); }
