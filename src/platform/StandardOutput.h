#pragma once

// The end of a command-line program: output that did not reach standard output is a failure,
// whatever the program did.
class StandardOutput {
public:
    // Flushes standard output: false when some of it was not written, keeping the system's
    // reason of the first such failure for Checked. A failed write leaves the stream without a
    // reason of its own, so a later flush could not tell it.
    static bool Flush();
    // Flushes standard output. When some of it was not written, now or at an earlier Flush,
    // reports "PROGRAM: cannot write standard output: REASON" on standard error and gives 1 in
    // place of a status 0.
    static int Checked(int status, const char* program);
};
