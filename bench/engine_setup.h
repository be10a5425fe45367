// The engine as the replication benchmarks run it: a context with the
// global parameters, an unattended UI service, and the protocol and user
// folders pointed at a benchmark's temporary folder; processor time.
#pragma once

#include <sys/resource.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "platform/ui_service.h"

namespace bench {

// Processor time in ms of this process (RUSAGE_SELF) or of its finished
// children: on a shared machine it tells more than the wall clock.
inline double cpuMs(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Starts the peak of resident memory anew (Linux: clear_refs 5), so that a
// figure shows one step's peak and not that of the set-up before it.
inline void resetPeak() {
  if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The peak of resident memory in KB since the start or the last resetPeak.
inline long peakKb() {
  long kb = 0;
  FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
  std::fclose(f);
  return kb;
}

class Engine {
 public:
  Engine() {
    CreateNmqContext(&storer_);
    initGloVars();
    installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  }
  // Protocol files and the user folder go into folder.
  static void UseFolder(const QString &folder) {
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), folder + QStringLiteral("/"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), folder + QStringLiteral("/"));
  }

 private:
  TnmqContextStorer storer_;
};

}  // namespace bench
