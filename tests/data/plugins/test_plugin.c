/* A plug-in library for the tests of the plug-in calls. It reports each
 * parameter line back as a result line, says whether the host interface
 * answers for itself and whether a connection came with the call, and
 * leaves a mark file (named by NMQ_PLUGIN_MARK) to show that it ran. The
 * line "fail=1" makes it answer false. Built without the export when
 * WITHOUT_EXECUTE is defined. */
#include "platform/plugin_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef WITHOUT_EXECUTE
static void leaveMark(const char *params) {
  const char *mark = getenv("NMQ_PLUGIN_MARK");
  if (!mark) return;
  FILE *f = fopen(mark, "wb");
  if (!f) return;
  fputs(params, f);
  fclose(f);
}

bool Execute(InmqDLLCallback *host, const char *params) {
  char line[512];
  const char *p = params;
  bool ok = true;
  leaveMark(params);
  while (*p) {
    const char *end = strstr(p, "\r\n");
    size_t n = end ? (size_t)(end - p) : strlen(p);
    if (n >= sizeof line - 8) n = sizeof line - 9;
    snprintf(line, sizeof line, "Zeile %.*s", (int)n, p);
    host->vtbl->AddResult(host, line);
    if (n == 6 && strncmp(p, "fail=1", 6) == 0) ok = false;
    p += n;
    if (*p) p += 2;
  }
  void *self = NULL;
  if (host->vtbl->QueryInterface(host, NMQ_IID_DLL_CALLBACK, &self) == NMQ_S_OK && self == host) {
    host->vtbl->AddResult(host, "Host ok");
    host->vtbl->Release(host);
  }
  void **connection = host->vtbl->GetConnection(host);
  host->vtbl->AddResult(host, connection && *connection ? "Verbindung da" : "keine Verbindung");
  void **application = host->vtbl->GetApplication(host);
  if (application && *application) host->vtbl->AddResult(host, "Anwendung da");
  return ok;
}
#endif
