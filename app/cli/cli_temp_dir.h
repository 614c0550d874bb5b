#pragma once
// The private temporary folder of one tallowby-cli run.
#include <QTemporaryDir>
#include <memory>

// A new folder in the system's temporary folder, named after this process
// ("tallowby-PID-XXXXXX") and removed with its content when it is destroyed.
// Folders that runs ended by a kill left behind are removed first.
std::unique_ptr<QTemporaryDir> cliTempDir();
