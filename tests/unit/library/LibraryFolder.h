/*
 * Base fixture for the library tests. It makes a ScratchFolder named after the running test the
 * current directory, so the relative bank paths and kIndexFile land inside it. WriteBank turns a
 * text bank description into a bank file. Rows turns search matches into "path slot code name"
 * lines relative to that folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BankDescription.h"
#include "library/VoiceIndex.h"
#include "support/ScratchFolder.h"
#include "voice/VoiceBank.h"
#include "voice/VoiceFile.h"

// A scratch folder (the current directory) with bank files written from descriptions and the
// index file beside them.
class LibraryFolder : public testing::Test {
protected:
    static constexpr const char* kIndexFile = "cache/voices.sqlite";

    // Parses the description and builds its image, failing the test with the parser's message if
    // either step fails. A failed ASSERT returns only from this helper, so the caller goes on.
    static void WriteBank(const std::filesystem::path& path, const std::string& description) {
        std::istringstream in(description);
        std::string error;
        const auto parsed = BankDescription::Parse(in, error);
        ASSERT_TRUE(parsed) << error;
        const auto image = parsed->BuildImage(error);
        ASSERT_TRUE(image) << error;
        // Made absolute first, as a bare file name such as "a.s1v" has an empty parent_path.
        std::filesystem::create_directories(std::filesystem::absolute(path).parent_path());
        ASSERT_TRUE(image->Write(path.string()));
    }

    // Absolute and normalised, for comparing with paths the index reports and as the base for
    // relative ones.
    static std::string Absolute(const std::string& path) {
        return std::filesystem::absolute(path).lexically_normal().string();
    }

    // "path slot name" of every voice the query finds.
    static std::vector<std::string> Rows(VoiceIndex& index, const std::string& text,
                                         const std::vector<std::string>& folders = {"banks"}) {
        VoiceQuery query;
        query.text = text;
        query.folders = folders;
        return Rows(index.Find(query));
    }
    // Slot text is derived from the path as well as the slot, so a bank's voice shows I1-001 and a
    // dump's M-001.
    static std::vector<std::string> Rows(const std::vector<VoiceMatch>& matches) {
        std::vector<std::string> rows;
        const std::string base = Absolute(".");
        for (const VoiceMatch& match : matches) {
            rows.push_back(std::filesystem::path(match.path).lexically_relative(base).string() +
                           ' ' + VoiceFile::SlotText(match.path, match.slot) + ' ' + match.code +
                           ' ' + match.name);
        }
        return rows;
    }

    static std::string FolderName() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised test names hold '/', which becomes '-' so the name stays a single folder.
        std::string name = std::string("library-") + test->test_suite_name() + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return name;
    }

    // This runs before any member of a derived fixture, such as m_Index, is built, so the index
    // opens kIndexFile inside the scratch folder.
    LibraryFolder() { m_Folder.MakeCurrent(); }

    ScratchFolder m_Folder{FolderName()};
};
