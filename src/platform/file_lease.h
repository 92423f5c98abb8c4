#pragma once
// Read leases on mapped files (Linux). While a program holds a read lease on a file, the system
// makes any program that opens the file for writing or truncates it wait until the lease is let
// go. A text buffer that maps the data file holds one: when it is broken, every mapped page is
// first copied privately, so the text never changes under its reader and reading it never fails
// because the file was cut short; then the lease is let go and the writer goes on.

#include <cstddef>
#include <functional>

namespace qm318 {

// Takes a read lease on the open file descriptor, whose bytes are mapped privately at
// [area, area + bytes): true when it is held, and the lease then owns the descriptor. False when
// no lease can be had (the file is open for writing somewhere, the file system has no leases, or
// the user may not take one); the descriptor is then the caller's still.
bool holdFileLease(int fd, char* area, std::size_t bytes);

// Runs a change to the bytes of a leased mapping while no broken lease copies them, so that the
// copy loses none of it.
void holdLeasedBytesStill(const std::function<void()>& change);

// Lets the lease on the mapping at area go, when it is still held, and closes its descriptor;
// the caller unmaps the area afterwards.
void releaseFileLease(const char* area);

}  // namespace qm318
