// The pending run-time I/O result: file routines that report like the class
// library's I/O functions leave an error number here, and whoever reports it
// takes it (reading clears it). Also the conversion of a system error
// number into the error numbers that the German error texts know.
#pragma once

// Sets the pending result (0 = none).
void setIOResult(int code);
// The pending result; clears it.
int IOResult();

// The file error number for a system errno value: 2 file not found, 3 path
// not found, 4 too many open files, 5 access denied (also a folder where a file
// was meant), 17 across devices,
// 100/101 read/write error, 150 write-protected; anything else becomes
// 10000 + errno, which no error text knows.
int fileErrorCode(int errnoValue, bool writing = false);
