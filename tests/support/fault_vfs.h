#pragma once
// A file layer under the budget-file engine that fails writes on purpose: the
// n-th write from now on reports a full disk or an I/O error, as a failing disk
// would, so tests can check that nothing is left half done. Installed as the
// engine's default for connections opened after install().
namespace FaultVfs {

enum class Fault { DiskFull, IoError };

// Makes the layer the default; harmless to call again.
void install();
// The write numbered `at` (1 = the next one) fails; a full disk stays full
// for every later write, an I/O error happens once.
void failWrite(int at, Fault fault);
// Writes go through again.
void disarm();
// Writes seen since the last failWrite() or disarm().
int writes();

} // namespace FaultVfs
