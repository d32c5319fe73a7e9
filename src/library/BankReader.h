#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One voice as the index keeps it.
struct IndexedVoice {
    int slot = 0;      // 0 to 255: I1-001 to I2-128; in a file of dumps 0 to 998: M-001 to M-999
    std::string code;  // as the voice list shows it, "xx" for "--"
    std::string name;  // its bytes, up to 12
    uint64_t fingerprint = 0;
};

// What reading one voice file gave: its voices, or the error that stopped the loader. A file of
// dumps without a voice dump has none, and no problem.
struct BankRecord {
    std::string problem;
    std::vector<IndexedVoice> voices;
};

// Reads voice files (a bank, or a file of dumps by its name) through the voice list's own loaders.
class BankReader {
public:
    static BankRecord Read(const std::string& path);

private:
    static BankRecord ReadBank(const std::string& path);
    static BankRecord ReadDumps(const std::string& path);
};
