// ExecPlugin: starts a plug-in library from a list of key=value lines.
#pragma once

class TStringList;

// Expands the macro language in the lines, runs the library named by
// plugin_name (its file as pluginLibraryFile finds it) with the default
// connection and the remaining lines (plus "exec_batch=1" when batch is
// true), and answers the plug-in's answer.
// A blank or missing library name shows the file message and answers
// False; an empty (0-byte) library shows its parameters instead of running.
// EnmqDLLError of the call passes to the caller.
bool ExecPlugin(TStringList &params, bool batch);
