#pragma once
// The standard streams of the command-line program.

namespace qm318 {

// Makes standard output and error take bytes exactly as written (no line-break translation) and,
// on a console, show UTF-8 text and the progress bar's escape sequences.
void prepareStandardStreams();

// Whether standard error is a terminal, where a progress bar can redraw itself.
bool standardErrorIsTerminal();

// A data file that is mapped while a command runs can be truncated by another program; reading
// its lost part then ends the program with message on standard error and exitStatus instead of a
// crash. Nothing to do where files are read instead of mapped.
void endOnTruncatedMappedFile(const char* message, int exitStatus);

}  // namespace qm318
