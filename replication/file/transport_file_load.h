// The opening of a transport file for its load: read against what its
// check saw of it, where a check read it.
#pragma once

#include <QString>
#include <memory>

class TTransportFileChunks;
class TTxtFile;

// Opens fileName for a load into file, read only. With chunks (the check
// read the file) the file is read a chunk at a time
// (TTransportFileChunks::kChunkSize), and each chunk is compared with the
// check's record before any byte of it goes out, so that no reader ever
// holds a byte the check did not see. A chunk that differs, a file that
// ends before the length the check read or goes on beyond it fails that
// read and every later one (an I/O error of the file, HasError) and notes
// the change in chunks (Changed); the file's data ends where the check's
// did. Without chunks a plain reading. False when the file cannot be
// opened (no box, no exception). chunks must outlive file.
bool openTransportFileForLoad(std::unique_ptr<TTxtFile> &file, const QString &fileName,
                              TTransportFileChunks *chunks);
