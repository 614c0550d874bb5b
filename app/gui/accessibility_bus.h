#pragma once
// One registration of the program on the accessibility bus (AT-SPI), so that a
// screen reader or an automation client that looks for "tallowby" finds its windows.

// Before the application object: GTK, which the GTK platform theme loads, would
// register the program a second time, without windows. A value the user set stays.
void KeepGtkOffTheAccessibilityBus();

// After it: with GTK off the bus its file chooser would be hidden from a screen
// reader, and it speaks the desktop's language rather than the program's, so the
// file dialogs are Qt's own while GTK is loaded.
void UseOwnDialogsBesideGtk();
