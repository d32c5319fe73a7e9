/*
 * Each Write records a range's old and new bytes before changing the image, so Undo and Redo can
 * replay the step on that image later, and ChangesAnything lets a caller drop a step that wrote
 * back identical bytes.
 */
#include "voice/BankEdit.h"

#include <algorithm>

void BankEdit::Write(std::vector<uint8_t>& image, size_t offset, const uint8_t* bytes,
                     size_t size) {
    const auto at = image.begin() + static_cast<std::ptrdiff_t>(offset);
    // The before bytes are copied out of the image here, ahead of the copy below that overwrites
    // them.
    m_Ranges.push_back(
        {offset, {at, at + static_cast<std::ptrdiff_t>(size)}, {bytes, bytes + size}});
    std::copy_n(bytes, size, at);
}

// Later writes may cover earlier ones, so undo runs backwards.
void BankEdit::Undo(std::vector<uint8_t>& image) const {
    for (auto range = m_Ranges.rbegin(); range != m_Ranges.rend(); ++range) {
        std::copy(range->before.begin(), range->before.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(range->offset));
    }
}

void BankEdit::Redo(std::vector<uint8_t>& image) const {
    for (const Range& range : m_Ranges) {
        std::copy(range.after.begin(), range.after.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(range.offset));
    }
}

bool BankEdit::ChangesAnything() const {
    return std::any_of(m_Ranges.begin(), m_Ranges.end(),
                       [](const Range& range) { return range.before != range.after; });
}
