/*
 * Checks ByteRing, a fixed-size byte ring that reports write space and read space separately. One
 * test makes sequential round trips that wrap around the ring's end at shifting offsets. The other
 * streams bytes from a writer thread to a reader on the test's thread. Both fill pieces from a
 * running counter, so any lost, repeated or reordered byte changes what is compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "midi/jack/ByteRing.h"

namespace {

// Pieces of every size up to the whole ring, so that writes and reads cross its end at every
// place.
TEST(ByteRing, PiecesCrossingTheEndComeBackWhole) {
    constexpr std::size_t kCapacity = 16;
    ByteRing ring(kCapacity);
    uint8_t next = 0;
    for (std::size_t size = 1; size <= kCapacity; ++size) {
        // Three rounds per size move the start position on by three pieces each time, so pieces of
        // every length begin at varied offsets and split across the end.
        for (int round = 0; round < 3; ++round) {
            std::vector<uint8_t> piece(size);
            for (uint8_t& byte : piece) {
                byte = next++;
            }
            // Each round reads everything back, so the whole capacity is free again; a 16-byte
            // piece must then fit, meaning capacity counts every byte.
            ASSERT_EQ(ring.WriteSpace(), kCapacity);
            ring.Write(piece.data(), size);
            EXPECT_EQ(ring.WriteSpace(), kCapacity - size);
            ASSERT_EQ(ring.ReadSpace(), size);
            std::vector<uint8_t> out(size);
            // Asking for one byte more than is held must fail and take nothing, since the next
            // Peek still finds the whole piece.
            EXPECT_FALSE(ring.Peek(out.data(), size + 1));
            ASSERT_TRUE(ring.Peek(out.data(), size));
            EXPECT_EQ(out, piece);
            // Cleared so the Read check cannot pass on bytes Peek left in out; Peek must also have
            // left them in the ring.
            out.assign(size, 0);
            ring.Read(out.data(), size);
            EXPECT_EQ(out, piece);
        }
    }
}

// The caller's thread writes while the process callback's reads: every byte once, in order.
TEST(ByteRing, OneWriterAndOneReaderPassEveryByteInOrder) {
    constexpr std::size_t kTotal = 200000;
    ByteRing ring(64);
    std::thread writer([&] {
        for (std::size_t sent = 0; sent < kTotal;) {
            uint8_t piece[7];
            // Writes of up to 7 bytes against reads of up to 5 keep the two sides out of step. A
            // zero size when the ring is full still makes a Write call of nothing.
            const std::size_t size = std::min({sizeof piece, ring.WriteSpace(), kTotal - sent});
            for (std::size_t i = 0; i < size; ++i) {
                // Each byte is its stream position modulo 256, the same rule the reader checks.
                piece[i] = static_cast<uint8_t>(sent + i);
            }
            ring.Write(piece, size);
            sent += size;
            if (size == 0) {
                std::this_thread::yield();
            }
        }
    });
    std::size_t received = 0;
    bool inOrder = true;
    while (received < kTotal) {
        uint8_t piece[5];
        const std::size_t size = std::min(sizeof piece, ring.ReadSpace());
        ring.Read(piece, size);
        for (std::size_t i = 0; i < size; ++i) {
            // One mismatch anywhere clears the flag for good, so 200000 bytes give a single
            // expectation.
            inOrder = inOrder && piece[i] == static_cast<uint8_t>(received + i);
        }
        received += size;
        if (size == 0) {
            std::this_thread::yield();
        }
    }
    writer.join();
    EXPECT_TRUE(inOrder);
    // Once both sides have counted 200000 bytes, nothing may remain in the ring.
    EXPECT_EQ(ring.ReadSpace(), 0u);
}

}  // namespace
