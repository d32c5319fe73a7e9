#include <cstdlib>

#include "support/LogCapture.h"

// Windows has no memory stream: a temporary file, removed when closed, stands in.
LogCapture::LogCapture() : m_File(std::tmpfile()) {}

LogCapture::~LogCapture() {
    std::fclose(m_File);
    std::free(m_Buffer);
}

std::string LogCapture::Text() {
    std::fflush(m_File);
    const long end = std::ftell(m_File);
    std::string text(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    std::rewind(m_File);
    m_Size = std::fread(text.data(), 1, text.size(), m_File);
    std::fseek(m_File, 0, SEEK_END);
    return text.substr(0, m_Size);
}
