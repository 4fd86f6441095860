/* Preloaded into a real game process: SIGKILLs it the moment the settings store is about
 * to run a statement whose SQL (with its values bound) contains QH_KILL_BEFORE, so the
 * process dies exactly between two writes. Every connection the process opens gets the
 * hook through SQLite's auto-extension list. */
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <string.h>

static int Trace(unsigned type, void* ctx, void* stmt, void* sql) {
  (void)ctx;
  (void)sql;
  const char* needle = getenv("QH_KILL_BEFORE");
  if (type != SQLITE_TRACE_STMT || !needle || !*needle) return 0;
  char* text = sqlite3_expanded_sql((sqlite3_stmt*)stmt);
  if (text && strstr(text, needle)) raise(SIGKILL);
  sqlite3_free(text);
  return 0;
}

static int Install(sqlite3* db, char** error, const void* api) {
  (void)error;
  (void)api;
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, Trace, NULL);
  return SQLITE_OK;
}

__attribute__((constructor)) static void Register(void) { sqlite3_auto_extension((void (*)(void))Install); }
