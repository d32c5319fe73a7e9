#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One undoable step on a bank image: every range it wrote, with the bytes before and after, so
// that undo and redo replay exactly what the step did and touch nothing else.
class BankEdit {
public:
    // Writes the bytes into the image at the offset, remembering what they replace.
    void Write(std::vector<uint8_t>& image, size_t offset, const uint8_t* bytes, size_t size);
    void WriteByte(std::vector<uint8_t>& image, size_t offset, uint8_t byte) {
        Write(image, offset, &byte, 1);
    }

    void Undo(std::vector<uint8_t>& image) const;
    void Redo(std::vector<uint8_t>& image) const;
    // False when every write left the bytes as they were.
    bool ChangesAnything() const;

private:
    struct Range {
        size_t offset;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };

    std::vector<Range> m_Ranges;
};
