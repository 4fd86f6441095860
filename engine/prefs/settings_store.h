#pragma once
// The file behind PlayerPrefs: SQLite on the desktop, the browser's IndexedDB in the web
// build. Both load every value at Open and write each change through at once.
#ifdef __EMSCRIPTEN__
#include "engine/prefs/web/indexed_store.h"
namespace qh::prefs {
using SettingsStore = IndexedStore;
}
#else
#include "engine/prefs/sqlite_store.h"
namespace qh::prefs {
using SettingsStore = SqliteStore;
}
#endif
