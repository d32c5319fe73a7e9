/*
 * The Windows side of ReceivedFile, with the same contract as the POSIX file. The HANDLE is stored
 * in the intptr_t m_File. Every failure goes through FailWithLastError, so callers read errno just
 * as they do on POSIX, for example EEXIST when the file already exists. FlushFileBuffers plays the
 * part of fdatasync.
 */
#include "platform/ReceivedFile.h"

#include <windows.h>

#include <cstdio>

#include "platform/WindowsError.h"

namespace {

HANDLE Handle(intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

}  // namespace

ReceivedFile::~ReceivedFile() {
    if (m_File != -1) {
        CloseHandle(Handle(m_File));
    }
}

bool ReceivedFile::Create(const std::string& path) {
    // CREATE_NEW fails when the file exists. FILE_SHARE_READ lets other programs read the file
    // while it is being written, but not write to it or delete it.
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    m_Path = path;
    if (file == INVALID_HANDLE_VALUE) {
        return FailWithLastError();
    }
    m_File = reinterpret_cast<intptr_t>(file);
    return true;
}

bool ReceivedFile::Append(std::span<const uint8_t> bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD n = 0;
        if (!WriteFile(Handle(m_File), bytes.data() + written,
                       static_cast<DWORD>(bytes.size() - written), &n, nullptr)) {
            return FailWithLastError();
        }
        // WriteFile may write fewer bytes than asked, so the loop goes on from where the last
        // write stopped.
        written += n;
    }
    // Kept by the system once written; the flush keeps it through a power cut as well.
    return FlushFileBuffers(Handle(m_File)) != 0 || FailWithLastError();
}

void ReceivedFile::Remove() {
    // As on POSIX, a failed Create never stores a handle, so Remove cannot delete a file that was
    // there before.
    if (m_File != -1) {
        CloseHandle(Handle(m_File));
        m_File = -1;
        std::remove(m_Path.c_str());
    }
}
