// Whether a debugger is attached to this process.
#pragma once

// True when /proc/self/status names a tracer (TracerPid other than 0).
bool debuggerAttached();
