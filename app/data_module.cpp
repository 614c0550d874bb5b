/*
 * Tdm's constructor only stores the settings store, and its destructor closes the database
 * connection.
 */
#include "data_module.h"

Tdm::Tdm(TSettingsStore *settings) : FSettings(settings) {}

Tdm::~Tdm() { DBConnectionClose(); }
