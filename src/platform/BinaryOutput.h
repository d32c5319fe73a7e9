#pragma once

// Makes standard output and standard error carry bytes as they are written: a dump written there
// is binary, and a listing or a message reads the same on every system. Call before the first
// output.
void BinaryOutput();
