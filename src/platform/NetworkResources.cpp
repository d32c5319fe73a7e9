/*
 * Enumerates the network through WNetOpenEnumA and WNetEnumResourceA: with no container it lists
 * the top level, otherwise the children of the given record. Each returned NETRESOURCEA is copied
 * into a NetworkRecord that owns its text, because the texts live inside the enumeration buffer. A
 * record passed back as a container is turned into a NETRESOURCEA again by ResourceOf.
 */
#include "platform/NetworkResources.h"

#include <windows.h>
#include <winnetwk.h>

#include <string>

namespace {

constexpr DWORD kBufferSize = 16384;

std::string Text(const char* text) {
    // A null text becomes an empty string.
    return text ? std::string(text) : std::string();
}

char* Field(std::string& text) {
    // An empty text goes back as null, so a field that was absent when read is absent again when
    // passed back; the pointer stays valid only while the string lives.
    return text.empty() ? nullptr : text.data();
}

NetworkRecord RecordOf(const NETRESOURCEA& resource) {
    NetworkRecord record;
    record.m_Scope = resource.dwScope;
    record.m_Type = resource.dwType;
    record.m_DisplayType = resource.dwDisplayType;
    record.m_Usage = resource.dwUsage;
    record.m_LocalName = Text(resource.lpLocalName);
    record.m_RemoteName = Text(resource.lpRemoteName);
    record.m_Comment = Text(resource.lpComment);
    record.m_Provider = Text(resource.lpProvider);
    return record;
}

// The container as the enumeration wants it back; the texts point into the copy.
NETRESOURCEA ResourceOf(NetworkRecord& copy) {
    NETRESOURCEA resource{};
    resource.dwScope = copy.m_Scope;
    resource.dwType = copy.m_Type;
    resource.dwDisplayType = copy.m_DisplayType;
    resource.dwUsage = copy.m_Usage;
    resource.lpLocalName = Field(copy.m_LocalName);
    resource.lpRemoteName = Field(copy.m_RemoteName);
    resource.lpComment = Field(copy.m_Comment);
    resource.lpProvider = Field(copy.m_Provider);
    return resource;
}

// Appends every entry of an open enumeration; false when it breaks off with an error.
bool ReadAll(HANDLE enumeration, std::vector<NetworkRecord>& entries) {
    // NETRESOURCE holds pointers, so the buffer is aligned for them.
    std::vector<NETRESOURCEA> buffer(kBufferSize / sizeof(NETRESOURCEA));
    for (;;) {
        // All ones asks for as many entries as fit in the buffer; the rest come on later calls.
        DWORD count = 0xFFFFFFFF;
        // Reset on each call because the call can overwrite it.
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(NETRESOURCEA));
        const DWORD result = WNetEnumResourceA(enumeration, &count, buffer.data(), &size);
        if (result == ERROR_NO_MORE_ITEMS) {
            return true;
        }
        if (result != NO_ERROR) {
            // Any other result stops the loop with false, ERROR_MORE_DATA included; entries read
            // before stay in the vector.
            return false;
        }
        for (DWORD i = 0; i < count; ++i) {
            entries.push_back(RecordOf(buffer[i]));
        }
    }
}

}  // namespace

bool NetworkResources::Enumerate(const NetworkRecord* container,
                                 std::vector<NetworkRecord>& entries) {
    // A local copy keeps the pointers ResourceOf takes alive for the open call and spares the
    // caller's const record.
    NetworkRecord copy = container ? *container : NetworkRecord{};
    NETRESOURCEA resource = ResourceOf(copy);
    HANDLE enumeration = nullptr;
    // A null container opens the top of the whole network; usage 0 takes every kind of resource.
    if (WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, container ? &resource : nullptr,
                      &enumeration) != NO_ERROR) {
        return false;
    }
    const bool complete = ReadAll(enumeration, entries);
    // Closed whether or not reading completed.
    WNetCloseEnum(enumeration);
    return complete;
}
